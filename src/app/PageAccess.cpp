/*
 * Maps main pages to their tab titles and picks which page indices an account sees, from its role
 * and whether it runs a host unit.
 */
#include "app/PageAccess.h"

#include "db/Codes.h"

#include <array>

namespace app {

QString mainPageTitle(int page)
{
    static const std::array<const char16_t*, MainPageCount> titles = {
        u"通知",     u"个人信息", u"参赛报名", u"报到审核", u"定点单位", u"打印报表",
        u"成绩录入", u"成绩统计", u"成绩公布", u"通知管理", u"帐户管理", u"会员管理",
        u"项目管理", u"权根管理", u"器材采购", u"官方网站"};
    // Any index outside 0 to 15 gets an empty title.
    if (page < 0 || page >= MainPageCount)
        return {};
    return QString::fromUtf16(titles[static_cast<size_t>(page)]);
}

QList<int> visibleMainPages(const QString& role, const QString& hostUnitName)
{
    if (role == db::UserRole::Super) {
        QList<int> all;
        for (int i = 0; i < MainPageCount; ++i)
            all << i;
        return all;
    }
    if (role == db::UserRole::Judge)
        return {NoticeBoard, PersonalInfo, ScoreEntry, Publication, WebSite};
    if (role == db::UserRole::Unit) {
        // A unit account that runs a host unit also gets check-in, reports and score entry, which
        // makes nine pages instead of six.
        if (!hostUnitName.isEmpty())
            return {NoticeBoard, PersonalInfo, Registration, CheckIn, Reports, ScoreEntry, Publication, Members,
                    WebSite};
        return {NoticeBoard, PersonalInfo, Registration, Publication, Members, WebSite};
    }
    return {NoticeBoard};
}

}  // namespace app
