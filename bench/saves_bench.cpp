// The saves of the unit's and the host unit's pages on the regional
// workload with its check-in forms: an athlete (the athlete entry dialog),
// the unit's registration form, the host unit's check-in confirmation of a
// form and the host unit's own page (its contacts and its venue of the
// category), each as the page calls its store, over the page's own reads.
// Each on loopback and through the test proxy with 20 ms each way, in
// turns. Prints per save the round trips and temporary tables (on disk
// among them) that the server counts for the session, and the median time
// on each link with their ratio.
#include "support/AthleteInput.h"
#include "support/CheckInFixture.h"
#include "support/Failure.h"
#include "support/LinkTurns.h"
#include "support/RegionalFixture.h"
#include "support/StatementBreakingProxy.h"
#include "support/TestDatabase.h"

#include "admin/OwnUnitStore.h"
#include "app/AccountWriteCheck.h"
#include "app/Session.h"
#include "checkin/CheckInConfirm.h"
#include "db/Codes.h"
#include "registration/AthleteSave.h"
#include "registration/EntryFormSave.h"
#include "registration/EntryFormStore.h"
#include "setup/HostUnitRecords.h"

#include <QApplication>


namespace {

constexpr int kRounds = 15;
constexpr int kLinkDelayMs = 20;

// An account's connection with the write check its login puts on it.
db::ConnectionPtr connectAs(const db::ConnectionParams& params, const QString& account, const QString& hostUnit)
{
    db::ConnectionPtr c = db::connectDatabase(params);
    bench::require(c != nullptr, QStringLiteral("connect as ") + account);
    app::LoginState state;
    state.currentUserName = account;
    state.currentUserRole = db::UserRole::Unit;
    state.hostUnitName = hostUnit;
    state.loggedInAccount =
        app::accountIdentityOfRow(c->query(QStringLiteral("select gzdw, sqrq from zvk_yhb where yhm=?"), {account}));
    c->setWriteCheck(app::accountWriteCheck(state));
    return c;
}

struct Link {
    QString name;
    db::ConnectionPtr unit;  // the large form's unit
    db::ConnectionPtr host;  // the account running the host unit of its category
};

// One save: what the page read before it (not measured), then the store's call.
struct Save {
    QString name;
    std::function<std::function<void()>(Link&, int n)> prepare;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const app::ClientConfiguration config = testdb::freshDatabase(QStringLiteral("saves_bench"));
    bench::RegionalData data;
    bench::CheckInWorkload work;
    {
        db::ConnectionPtr root = testdb::rootConnection(config.databaseName);
        data = bench::fillRegionalFixture(root.get());
        work = bench::addCheckInForms(root.get(), data);
    }
    testdb::openLoginConnection(config);
    app::loadSystemSettings(app::loginConnection());
    const QString account = data.largeFormAccount;
    const QString category = work.category;
    const QString hostUnit = work.hostUnit;

    testdb::StatementBreakingProxy proxy(config.databasePort);
    bench::require(proxy.port() != 0, QStringLiteral("the proxy does not listen"));
    proxy.delayEachWay(kLinkDelayMs);
    db::ConnectionParams direct = config.connectionParams();
    db::ConnectionParams proxied = direct;
    proxied.host = QStringLiteral("127.0.0.1");
    proxied.port = proxy.port();
    std::vector<Link> links;
    links.push_back({QStringLiteral("loopback"), connectAs(direct, account, {}), connectAs(direct, work.hostAccount, hostUnit)});
    links.push_back({QStringLiteral("20 ms each way"), connectAs(proxied, account, {}),
                     connectAs(proxied, work.hostAccount, hostUnit)});

    const auto phone = [](int n) { return QStringLiteral("0571-%1").arg(n, 6, 10, QLatin1Char('0')); };
    const std::vector<Save> saves = {
        {QStringLiteral("athlete save"),
         [&](Link& l, int n) -> std::function<void()> {
             const registration::AthleteSaveInput in = bench::newAthleteInput(data, n);
             return [&l, in] {
                 const registration::AthleteSaveResult r = registration::saveAthlete(l.unit.get(), in);
                 bench::require(r.status == registration::SaveStatus::Saved,
                                QStringLiteral("athlete save: ") + r.message + QLatin1Char(' ') + r.error.message);
             };
         }},
        {QStringLiteral("registration form save"),
         [&](Link& l, int n) -> std::function<void()> {
             const registration::FormRead shown = registration::readEntryForm(l.unit.get(), account, category);
             bench::require(shown.ok && shown.exists, QStringLiteral("read the form"));
             registration::EntryFormRecord changed = shown.form;
             changed.phone = phone(n);
             return [&l, &account, &category, shown, changed] {
                 const registration::FormSaveResult r =
                     registration::updateOwnEntryForm(l.unit.get(), account, category, shown.form, changed);
                 bench::require(r.outcome == registration::FormSave::Saved,
                                QStringLiteral("registration form save: ") + r.error.message);
             };
         }},
        {QStringLiteral("check-in save"),
         [&](Link& l, int n) -> std::function<void()> {
             const registration::FormRead shown = registration::readEntryForm(l.host.get(), account, category, hostUnit);
             bench::require(shown.ok && shown.exists, QStringLiteral("read the form at the host unit"));
             registration::EntryFormRecord typed = shown.form;
             typed.leaderPhone = phone(n);
             return [&l, &account, &category, &hostUnit, shown, typed] {
                 const checkin::ConfirmResult r = checkin::confirmCheckInForm(
                     l.host.get(), account, category, registration::VenueScope(hostUnit), shown.form, typed,
                     QStringLiteral("Y"));
                 bench::require(r.outcome == checkin::Confirm::Saved, QStringLiteral("check-in save: ") + r.error.message);
             };
         }},
        {QStringLiteral("host unit page save"),
         [&](Link& l, int n) -> std::function<void()> {
             using namespace admin::ownunit;
             const std::optional<setup::hostunits::HostUnitRecord> u =
                 setup::hostunits::readHostUnit(l.host.get(), hostUnit);
             const VenueRead v = readVenue(l.host.get(), category, hostUnit);
             bench::require(u && v.ok && v.exists, QStringLiteral("read the host unit and its venue"));
             const HostUnitContacts read{u->address, u->unitHead, u->unitPhone, u->competitionHead, u->competitionPhone,
                                         u->profile};
             HostUnitContacts changed = read;
             changed.competitionPhone = phone(n);
             // The dates as the page's boxes give them.
             const VenueChange venue{category, v.venue, QStringLiteral("公告") + phone(n), QStringLiteral("Y"),
                                     QDateTime(QDate(2030, 5, 1), QTime(9, 0)), QDateTime(QDate(2030, 4, 1), QTime(17, 0))};
             return [&l, &hostUnit, read, changed, venue] {
                 const OwnHostSaveResult r = saveOwnHostUnit(l.host.get(), hostUnit, read, changed, venue);
                 bench::require(r.outcome == OwnHostSave::Saved, QStringLiteral("host unit page save: ") + r.error.message);
             };
         }},
    };

    // The first two saves are the unit's, the others the host unit's.
    std::vector<bench::TurnStep> steps;
    for (size_t i = 0; i < saves.size(); ++i)
        steps.push_back({saves[i].name, [&, i](size_t l, int n) {
                             Link& link = links[l];
                             return bench::TurnRun{i < 2 ? link.unit.get() : link.host.get(), saves[i].prepare(link, n)};
                         }});
    bench::compareInTurns({links[0].name, links[1].name}, steps, kRounds);
    return 0;
}
