/*
 * Maps each sort mode to its caption and its fixed ORDER BY list. Mode m sits at index m-1 of the
 * table, and any unknown mode falls back to mode 1.
 */
#include "scoring/EntrySortOrder.h"

namespace scoring {

namespace {
struct SortMode {
    const char16_t* caption;
    const char* orderBy;
};

constexpr SortMode kModes[kSortModeCount] = {
    {u"1、组别/单位/性别/参赛编号",
     "order by zvk_bmxxb.mxlb,zvk_xsbm.mxxm,zvk_xsbm.zb,zvk_bmxxb.xx,zvk_xsbm.xb,zvk_xsbm.sfzh"},
    {u"2、单位/性别/参赛编号", "order by zvk_bmxxb.mxlb,zvk_xsbm.mxxm,zvk_bmxxb.xx,zvk_xsbm.xb,zvk_xsbm.sfzh"},
    {u"3、性别/单位/参赛编号", "order by zvk_bmxxb.mxlb,zvk_xsbm.mxxm,zvk_xsbm.xb,zvk_bmxxb.xx,zvk_xsbm.sfzh"},
    {u"4、单位/参赛编号", "order by zvk_bmxxb.mxlb,zvk_xsbm.mxxm,zvk_bmxxb.xx,zvk_xsbm.sfzh"},
    {u"5、参赛编号", "order by zvk_bmxxb.mxlb,zvk_xsbm.mxxm,zvk_xsbm.sfzh"},
    {u"6、自定义", "order by zvk_xsbm.user4"},
};
}  // namespace

QStringList entrySortCaptions()
{
    QStringList captions;
    for (const SortMode& m : kModes)
        captions << QString::fromUtf16(m.caption);
    return captions;
}

QString entrySortOrderClause(int mode)
{
    // Mode 0 and mode 7 both give mode 1's clause, which keeps the index inside the table.
    if (mode < kFirstSortMode || mode > kSortModeCount)
        mode = kFirstSortMode;
    // The clauses are plain ASCII, so reading them as Latin-1 leaves them unchanged.
    return QString::fromLatin1(kModes[mode - 1].orderBy);
}

}  // namespace scoring
