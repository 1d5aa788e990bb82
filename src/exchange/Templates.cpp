/*
 * Holds the column layouts of the spreadsheet templates and builds each as a three-sheet workbook
 * whose first sheet carries a centred title row and the column widths. definition maps a
 * TemplateId to a static layout; templateName, templateTitles and templateNumberColumns read from
 * it, and buildTemplate adds per-template column styles and, for the import form, an example
 * block. templateBytes serialises that workbook with buildXlsFile.
 */
#include "exchange/Templates.h"

#include "exchange/BiffWriter.h"

namespace exchange {

namespace {

struct Column {
    const char* title;
    double width;  // characters; 0 keeps the default of 8
};

// numberColumns lists titles whose text values SheetExport turns into numbers; for the unit fee
// template the same titles also get a two-decimal column style.
struct TemplateDef {
    const char* name;
    std::vector<Column> columns;
    QStringList numberColumns;
};

// Titles are UTF-8 literals, so every conversion goes through fromUtf8.
QString u(const char* s) { return QString::fromUtf8(s); }

const TemplateDef& definition(TemplateId id)
{
    // Each layout is a function-local static, built on first use and returned by reference.
    static const TemplateDef entries{"EntriesExportTemplate",
                                     {{"序号", 5.125}, {"参赛编号", 20.5}, {"姓名", 0}, {"性别", 5.5},
                                      {"学校", 26}, {"组别", 8.25}, {"辅导教师", 0}, {"定点单位", 29.125},
                                      {"模型类别", 9.25}, {"项目", 6.75}, {"项目名称", 27.125},
                                      {"备注", 6.25}, {"同组", 9.5}},
                                     {u("序号")}};
    static const TemplateDef entryImport{"EntryImportTemplate",
                                         {{"序号", 5.125}, {"参赛编号", 20.5}, {"姓名", 0}, {"性别", 5.5},
                                          {"身份证号", 20.5}, {"辅导教师", 0}, {"项目", 6.75},
                                          {"频率", 6.25}, {"同组备注", 9.5}},
                                         {}};
    static const TemplateDef rawScores{"RawScoresExportTemplate",
                                       {{"序号", 5.125}, {"参赛编号", 20.5}, {"姓名", 0}, {"性别", 5.5},
                                        {"学校", 26}, {"组别", 8.25}, {"模型类别", 9.25}, {"项目", 6.75},
                                        {"项目名称", 27.125}, {"成绩1", 0}, {"成绩2", 0}, {"成绩3", 0},
                                        {"成绩4", 0}, {"成绩5", 0}, {"成绩6", 0}, {"成绩7", 0},
                                        {"成绩8", 0}, {"成绩9", 0}, {"成绩10", 0}},
                                       {u("序号")}};
    // Built by a lambda so that the eighteen score columns, all at the default width, can be
    // appended after 辅导员 in a loop.
    static const TemplateDef results = [] {
        TemplateDef d{"ResultsExportTemplate",
                      {{"序号", 5.125}, {"参赛编号", 20.5}, {"姓名", 0}, {"性别", 5.5}, {"学校", 26},
                       {"组别", 8.25}, {"模型类别", 9.25}, {"项目", 6.75}, {"项目名称", 27.125},
                       {"辅导员", 11.875}},
                      {u("序号")}};
        static const char* scores[] = {"成绩1",  "成绩2",  "成绩3",  "成绩4",  "成绩5",  "成绩6",
                                       "成绩7",  "成绩8",  "成绩9",  "成绩10", "成绩11", "成绩12",
                                       "成绩13", "成绩14", "成绩15", "成绩16", "成绩17", "成绩18"};
        for (const char* s : scores)
            d.columns.push_back({s, 0});
        return d;
    }();
    static const TemplateDef rollCall{"RollCallExportTemplate",
                                      {{"序号", 5.5}, {"参赛编号", 20}, {"姓名", 12.375}, {"性别", 6.5},
                                       {"学校", 37.25}, {"组别", 8.5}, {"项目", 37.125}, {"备注", 0},
                                       {"自定义序", 0}},
                                      {u("序号")}};
    static const TemplateDef schoolEntries{
        "SchoolEntriesExportTemplate",
        {{"序号", 5.5}, {"学校", 22.25}, {"学校地址", 26.25}, {"邮政编码", 9.5}, {"联系电话", 14},
         {"模型类别", 9.5}, {"组别", 5.5}, {"预计人数", 9.625}, {"参赛人数", 9.5}, {"参赛人项", 9.5},
         {"定点单位", 9.5}, {"领队姓名", 9.5}, {"领队电话", 13.875}, {"教练姓名", 9.5},
         {"教练电话", 13.875}, {"领队男住宿", 11.625}, {"领队男住宿天", 13.875}, {"领队女住宿", 11.625},
         {"领队女住宿天", 13.875}, {"学生男住宿", 11.625}, {"学生男住宿天", 13.875},
         {"学生女住宿", 11.625}, {"学生女住宿天", 13.875}, {"报到否", 8}},
        {}};
    static const TemplateDef members{"MemberExportTemplate",
                                     {{"会员号", 19.625}, {"姓名", 8.375}, {"性别", 5.625}, {"籍贯", 10.25},
                                      {"单位", 27}, {"联系电话", 12.125}, {"电子邮件", 12.125},
                                      {"QQ", 13.125}, {"支付宝", 19.375}},
                                     {}};
    // The three amount columns are number columns and get the two-decimal style in buildTemplate.
    static const TemplateDef unitFees{"UnitFeeExportTemplate",
                                      {{"序号", 5.5}, {"单位", 23.375}, {"单位地址", 30.875},
                                       {"联系电话", 12.125}, {"模型类别", 9.375}, {"组别", 9.375},
                                       {"参赛人数", 9.5}, {"参赛人项", 9.5}, {"定点单位", 28.375},
                                       {"领队姓名", 9.5}, {"领队电话", 14.375}, {"教练姓名", 9.5},
                                       {"教练电话", 13.875}, {"应缴金额", 9.5}, {"已缴金额", 9.5},
                                       {"未缴金额", 9.5}},
                                      {u("应缴金额"), u("已缴金额"), u("未缴金额")}};
    // Every enum value has a case; the return after the switch only covers a value outside the
    // enum, which gets the entries layout.
    switch (id) {
    case TemplateId::EntriesExport: return entries;
    case TemplateId::EntryImport: return entryImport;
    case TemplateId::RawScoresExport: return rawScores;
    case TemplateId::ResultsExport: return results;
    case TemplateId::RollCallExport: return rollCall;
    case TemplateId::SchoolEntriesExport: return schoolEntries;
    case TemplateId::MemberExport: return members;
    case TemplateId::UnitFeeExport: return unitFees;
    }
    return entries;
}

// Centred both ways; the base of every title style.
CellStyle centred()
{
    CellStyle s;
    s.horizontal = HAlign::Centre;
    s.vertical = VAlign::Centre;
    return s;
}

// The worked example of the import form, in red, that users delete before
// importing. Names, numbers and the coach are placeholders.
void fillImportExample(Workbook& wb, Sheet& sheet)
{
    CellStyle red;
    red.font.colour = kRed;
    // Style indexes from wb.style, used for every example cell below.
    const int r = wb.style(red);
    CellStyle redWarning = red;
    redWarning.font.bold = true;
    redWarning.font.italic = true;
    const int warning = wb.style(redWarning);

    // Row 0 holds the titles, so the example starts at row 1; columns 1 to 8 get a required or
    // optional label for the eight titles after 序号, from 参赛编号 to 同组备注.
    sheet.setNumber(1, 0, 1);
    const char* needed[] = {"必填", "必须", "必填", "必填", "选填", "必填", "选填", "选填"};
    for (int c = 0; c < 8; ++c)
        sheet.setText(1, c + 1, u(needed[c]), r);
    sheet.setNumber(2, 0, 2);
    const char* itemHint[] = {"请以报", "名左侧", "项目编", "号为准"};
    // The hint is split over rows 2 to 5 of column 6, the 项目 column.
    for (int i = 0; i < 4; ++i)
        sheet.setText(2 + i, 6, u(itemHint[i]), r);

    sheet.setText(7, 1, u("如"), r);
    struct Example {
        double number;
        const char* name;
        const char* sex;
        const char* id;
        const char* item;
        const char* team;
    };
    const Example examples[] = {
        {2026010001, "张三", "男", "123456201001011234", "101", "A"},
        {2026010001, "张三", "男", "123456201001011234", "102", ""},
        {2026010001, "张三", "男", "123456201001011234", "103", ""},
        {2026010002, "李四", "女", "123456201102022345", "101", "A"},
    };
    // Rows 8 to 11, one per example; column 7, 频率, stays empty, and 张三 fills three rows for three
    // items, as the note below explains.
    for (int i = 0; i < 4; ++i) {
        const Example& e = examples[i];
        const int row = 8 + i;
        sheet.setNumber(row, 1, e.number, r);
        sheet.setText(row, 2, u(e.name), r);
        sheet.setText(row, 3, u(e.sex), r);
        sheet.setText(row, 4, u(e.id), r);
        sheet.setText(row, 5, u("王老师"), r);
        sheet.setText(row, 6, u(e.item), r);
        sheet.setText(row, 8, u(e.team), r);
    }
    sheet.setText(13, 1,
                  u("注意：导入报名人员时，单人若有多个项目，请分开多行，"
                    "如上例中的张三报了三个项目，就填写三行。"),
                  r);
    // The closing warning uses the bold italic red style.
    sheet.setText(15, 1, u("导入时，请将以上红色字，删除！！！"), warning);
}

}  // namespace

// Names are ASCII, read with fromLatin1.
QString templateName(TemplateId id) { return QString::fromLatin1(definition(id).name); }

QStringList templateTitles(TemplateId id)
{
    QStringList titles;
    for (const Column& c : definition(id).columns)
        titles << u(c.title);
    return titles;
}

QStringList templateNumberColumns(TemplateId id) { return definition(id).numberColumns; }

Workbook buildTemplate(TemplateId id)
{
    const TemplateDef& def = definition(id);
    Workbook wb;
    // Three named sheets; only the first receives content.
    for (const char* name : {"Sheet1", "Sheet2", "Sheet3"}) {
        Sheet s;
        s.name = QString::fromLatin1(name);
        wb.sheets.push_back(s);
    }
    Sheet& sheet = wb.sheets.front();

    CellStyle title = centred();
    if (id == TemplateId::MemberExport) {
        // Bold titles; every cell centred down; member numbers kept as text
        // in the whole first column, title included.
        title.font.bold = true;
        CellStyle body;
        body.vertical = VAlign::Centre;
        CellStyle numberColumn = body;
        numberColumn.textFormat = true;
        // Column 0 gets the text-format style, and every later column up to the last title gets
        // the plain centred-down style.
        sheet.setColumnStyle(0, wb.style(numberColumn));
        for (int c = 1; c < static_cast<int>(def.columns.size()); ++c)
            sheet.setColumnStyle(c, wb.style(body));
    }
    if (id == TemplateId::UnitFeeExport) {
        // The amounts are numbers shown with two decimals, like every amount.
        CellStyle amount;
        amount.twoDecimals = true;
        // Each number column title is matched against the layout by text and the matching column
        // gets the two-decimal style; a title with no match styles nothing.
        for (const QString& t : def.numberColumns)
            for (int c = 0; c < static_cast<int>(def.columns.size()); ++c)
                if (u(def.columns[c].title) == t)
                    sheet.setColumnStyle(c, wb.style(amount));
    }
    // Registered after the column styles, with the member export's bold setting already in title.
    const int titleStyle = wb.style(title);
    CellStyle textTitle = title;
    textTitle.textFormat = true;
    for (int c = 0; c < static_cast<int>(def.columns.size()); ++c) {
        // Only the member export's first title cell uses the text-format title style, matching its
        // column.
        const bool textColumn = id == TemplateId::MemberExport && c == 0;
        sheet.setText(0, c, u(def.columns[c].title), textColumn ? wb.style(textTitle) : titleStyle);
        if (def.columns[c].width > 0)
            sheet.setColumnWidth(c, def.columns[c].width);
    }
    // The example block goes on the same first sheet, after the titles.
    if (id == TemplateId::EntryImport)
        fillImportExample(wb, sheet);
    return wb;
}

// Builds a fresh workbook on each call and serialises it.
QByteArray templateBytes(TemplateId id) { return buildXlsFile(buildTemplate(id)); }

}  // namespace exchange
