#pragma once
#include <QMainWindow>
#include <functional>

class QLabel;
class QTimer;
namespace ui {
class PageTabWidget;
}
namespace admin {
class NoticeAdminPage;
class NoticeBoardPage;
class PermissionsPage;
class PersonalInfoPage;
class UnitAccountsPage;
class WebSitePage;
}  // namespace admin
namespace checkin {
class CheckInPage;
}
namespace members {
class MembersPage;
class ShopPage;
}  // namespace members
namespace registration {
class RegistrationPage;
}
namespace reports {
class ReportsPage;
}
namespace resultlists {
class ResultsPage;
}
namespace results {
class PublicationPage;
}
namespace scoring {
class ScoreEntryPage;
}
namespace setup {
class HostUnitsPage;
class ItemManagementPage;
}  // namespace setup

namespace window {

// The program's window after login: sixteen pages on one tab control, of
// which the logged-in role sees its own. Destroying it closes the login
// connection.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Runs the login; true when a user logged in.
    using LoginRunner = std::function<bool(QWidget* parent)>;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Replaces the login dialog (tests log in without one).
    void setLoginRunner(LoginRunner runner) { loginRunner_ = std::move(runner); }

    // Start-up: the login first; false when nobody logged in, and the
    // program must end. Otherwise the window is set up for the account.
    bool onMainWindowCreated();
    // What follows a successful login: keep-alive, web statistics for
    // "admin", the host unit, the role's pages, captions and the notices.
    void setUpAfterLogin();

    ui::PageTabWidget* tabs() const { return tabs_; }
    // The page itself (each page sits in a scroll area of the tab control).
    QWidget* page(int index) const;

    // The page dispatcher: loads the page being shown.
    void onMainTabPageChanged(int index);
    void onMainKeepAliveTick();
    void onWebAddressLinkClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The loader of the page at index (the dispatcher's work).
    void loadPage(int index);
    void placeForWindowSize(const QSize& size);
    void showPublicationPage();
    void showReportsPage();

    LoginRunner loginRunner_;
    ui::PageTabWidget* tabs_ = nullptr;
    QLabel* welcomeLabel_ = nullptr;
    QLabel* accountLabel_ = nullptr;
    QLabel* footerLabel_ = nullptr;
    QLabel* webAddressLabel_ = nullptr;
    QTimer* keepAlive_ = nullptr;

    admin::NoticeBoardPage* noticeBoard_ = nullptr;
    admin::PersonalInfoPage* personalInfo_ = nullptr;
    registration::RegistrationPage* registration_ = nullptr;
    checkin::CheckInPage* checkIn_ = nullptr;
    setup::HostUnitsPage* hostUnits_ = nullptr;
    reports::ReportsPage* reports_ = nullptr;
    scoring::ScoreEntryPage* scoreEntry_ = nullptr;
    resultlists::ResultsPage* results_ = nullptr;
    results::PublicationPage* publication_ = nullptr;
    admin::NoticeAdminPage* noticeAdmin_ = nullptr;
    admin::UnitAccountsPage* unitAccounts_ = nullptr;
    members::MembersPage* members_ = nullptr;
    setup::ItemManagementPage* itemManagement_ = nullptr;
    admin::PermissionsPage* permissions_ = nullptr;
    members::ShopPage* shop_ = nullptr;
    admin::WebSitePage* webSite_ = nullptr;
};

}  // namespace window
