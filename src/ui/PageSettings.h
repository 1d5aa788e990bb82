#pragma once
#include <QString>
#include <QtGlobal>

#include <array>

namespace ui {

// The page settings a print data source keeps: 19 members, member [10] a
// text and the others signed 32-bit integers. A print routine reads them,
// changes the members its document needs and writes them back; the members it
// does not write keep what the data source held.
//
// What the renderer reads (lengths in 0.1 mm):
//   [1]            1 prints landscape, any other value portrait
//   [2] [3] [4] [5] the margins: top, right, bottom, left
//   [17]           a new printed page after every [17] table rows; 0 lets
//                  the rows flow onto pages by their height
// The other members are kept and handed back unchanged.
class PageSettings {
public:
    static constexpr int kMemberCount = 19;
    static constexpr int kTextMember = 10;

    static constexpr int kOrientation = 1;
    static constexpr int kMarginTop = 2;
    static constexpr int kMarginRight = 3;
    static constexpr int kMarginBottom = 4;
    static constexpr int kMarginLeft = 5;
    static constexpr int kRowsPerPage = 17;

    // A fresh record: 0 everywhere but [2]..[5] (230 each) and [7], [8],
    // [15] (1 each); [10] empty.
    PageSettings()
    {
        numbers_.fill(0);
        for (int m = kMarginTop; m <= kMarginLeft; ++m)
            numbers_[m] = 230;
        numbers_[7] = numbers_[8] = numbers_[15] = 1;
    }

    // 0 for member [10] (the text) and for a member that does not exist.
    qint32 number(int member) const { return isNumberMember(member) ? numbers_[member] : 0; }
    // Ignored for member [10] and for a member that does not exist.
    void setNumber(int member, qint32 value)
    {
        if (isNumberMember(member))
            numbers_[member] = value;
    }
    QString text() const { return text_; }
    void setText(const QString& text) { text_ = text; }

    bool landscape() const { return numbers_[kOrientation] == 1; }
    int rowsPerPage() const { return numbers_[kRowsPerPage]; }

    static bool isNumberMember(int member)
    {
        return member >= 0 && member < kMemberCount && member != kTextMember;
    }

    friend bool operator==(const PageSettings& a, const PageSettings& b)
    {
        return a.numbers_ == b.numbers_ && a.text_ == b.text_;
    }

private:
    std::array<qint32, kMemberCount> numbers_;  // numbers_[10] is never used
    QString text_;
};

}  // namespace ui
