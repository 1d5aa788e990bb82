/*
 * Builds the data management group: one button per clean-up target wired to clearTable, two
 * buttons with no action, a warning, and the export controls. clearTable runs the role check, the
 * row count, the password prompt and a confirmation before it issues a single delete. The export
 * hands the path and password to a WorkerJob, which sends progress text back to the label. When
 * the job finishes, finishExport reads the Outcome that the worker filled in and restores the
 * controls. exportJob_ is set while a job runs, and it blocks a second start.
 */
#include "admin/DataCleanupGroup.h"

#include "admin/LocalExport.h"
#include "app/Access.h"
#include "app/ClientConfiguration.h"
#include "app/Session.h"
#include "app/WorkerJob.h"
#include "exchange/SheetExport.h"
#include "ui/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <memory>

namespace admin {

DataCleanupGroup::DataCleanupGroup(QWidget* parent) : QGroupBox(QStringLiteral("数据管理"), parent)
{
    auto* grid = new QGridLayout(this);
    int index = 0;
    auto place = [&](QPushButton* b) {
        b->setMinimumHeight(44);
        // Buttons fill a four-column grid in creation order: the five targets and the two inert
        // buttons take indices 0 to 6, which puts them on rows 0 and 1.
        grid->addWidget(b, index / 4, index % 4);
        ++index;
    };
    for (const cleanup::TargetInfo& t : cleanup::targets()) {
        auto* b = new QPushButton(t.caption, this);
        b->setObjectName(t.buttonName);
        // The target is copied into the lambda by value, so each button keeps its own target after
        // the loop moves on.
        const cleanup::Target target = t.target;
        connect(b, &QPushButton::clicked, this, [this, target] { clearTable(target); });
        place(b);
    }
    // Notices and messages are kept: these two buttons have no action.
    for (const auto& [name, caption] : {std::pair{QStringLiteral("超级按钮9"), QStringLiteral("清空通知信息")},
                                        std::pair{QStringLiteral("超级按钮10"), QStringLiteral("清空留言数据")}}) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        place(b);
    }
    auto* warning = new QLabel(QStringLiteral("* 以上数据请谨慎删除，一旦删除将无法恢复。"), this);
    warning->setObjectName(QStringLiteral("标签47"));
    warning->setStyleSheet(QStringLiteral("color: red"));
    // index is 7 after both loops, so 7 / 4 + 1 places the warning on row 2 across all four
    // columns and the export controls on row 3.
    grid->addWidget(warning, index / 4 + 1, 0, 1, 4);

    // The export to a local file, with its running count and a cancel
    // button shown while it runs.
    exportButton_ = new QPushButton(QStringLiteral("导出到本地数据库"), this);
    exportButton_->setObjectName(QStringLiteral("超级按钮15"));
    exportButton_->setMinimumHeight(44);
    connect(exportButton_, &QPushButton::clicked, this, &DataCleanupGroup::onExportToLocalDatabaseClicked);
    exportProgress_ = new QLabel(this);
    exportProgress_->setObjectName(QStringLiteral("导出进度标签"));
    cancelExport_ = new QPushButton(QStringLiteral("取消"), this);
    cancelExport_->setObjectName(QStringLiteral("取消导出按钮"));
    connect(cancelExport_, &QPushButton::clicked, this, &DataCleanupGroup::onCancelExportClicked);
    exportProgress_->hide();
    cancelExport_->hide();
    auto* exportRow = new QHBoxLayout;
    exportRow->addWidget(exportProgress_, 1);
    exportRow->addWidget(cancelExport_);
    grid->addWidget(exportButton_, index / 4 + 2, 0);
    grid->addLayout(exportRow, index / 4 + 2, 1, 1, 3);
    grid->setRowStretch(index / 4 + 3, 1);
}

void DataCleanupGroup::clearTable(cleanup::Target target)
{
    if (!app::roles::requireSuperUser(this))
        return;
    db::Connection* conn = app::loginConnection();
    const std::optional<qint64> count = cleanup::countRows(conn, target);
    QString typed;
    // When the count fails, no prompt is shown and typed stays empty, so the click ends with the
    // wrong-password message.
    if (count) {
        // A cancelled password dialog gives an empty string, which confirmsLoginPassword rejects.
        typed = ui::askPassword(this, cleanup::passwordPrompt(*count), QStringLiteral("输入密码")).value_or(QString());
        if (target == cleanup::Target::UnitAccounts)
            if (auto* b = findChild<QPushButton*>(cleanup::info(target).buttonName))
                b->setText(cleanup::unitAccountsCaption(*count));
    }
    // The password of the login, as it was then: a change made since on the
    // personal page does not count until the next login.
    if (!cleanup::confirmsLoginPassword(app::loginState().currentUserPasswordHash, typed)) {
        ui::showMessage(this, QStringLiteral("您录入的密码错误！"));
        return;
    }
    if (!ui::confirm(this, QStringLiteral("您真的要清空该数据吗？")))
        return;
    // Only st.ok is checked, so a delete that removes no rows still reports success.
    const db::SqlStatus st = cleanup::clearRows(conn, target);
    if (!st.ok) {
        ui::showWriteFailure(this, st.error, QStringLiteral("操作失败！"));
        return;
    }
    ui::showMessage(this, QStringLiteral("清空数据成功"));
}

void DataCleanupGroup::onExportToLocalDatabaseClicked()
{
    // The file holds every account: the role is checked here, not only by
    // which pages the role sees.
    if (!app::roles::requireSuperUser(this))
        return;
    // The QPointer is null once no job runs, so a click during an export does nothing.
    if (exportJob_)
        return;
    const QString password = app::clientConfiguration().localExportDatabasePassword;
    if (const QString problem = localexport::passwordProblem(password); !problem.isEmpty()) {
        ui::showMessage(this, problem, ui::MessageKind::Warning);
        return;
    }
    const QString path = localexport::withMdbSuffix(
        ui::chooseSaveFile(this, localexport::kDialogCaption, localexport::kDialogFilter, {}, QStringLiteral("mdb")));
    // A cancelled file dialog gives an empty path, which withMdbSuffix leaves empty, so the click
    // stops here.
    if (path.isEmpty())
        return;
    startExport(path, password);
}

void DataCleanupGroup::onCancelExportClicked()
{
    if (exportJob_)
        exportJob_->cancel();
    // The button stays disabled until startExport enables it again, so a cancel can be asked only
    // once per export.
    cancelExport_->setEnabled(false);
}

void DataCleanupGroup::startExport(const QString& path, const QString& password)
{
    exportButton_->setEnabled(false);
    exportProgress_->setText(exchange::texts::exportRunning(0));
    exportProgress_->show();
    cancelExport_->setEnabled(true);
    cancelExport_->show();
    // The Outcome lives in a shared pointer held by both the worker lambda and the finished
    // handler, so it outlives this call and the handler can read what the worker wrote.
    auto outcome = std::make_shared<localexport::Outcome>();
    app::WorkerJob* job = app::WorkerJob::start([path, password, outcome](app::WorkerContext& ctx) {
        localexport::Feedback feedback;
        feedback.progress = [&ctx](int copied) { ctx.progress(exchange::texts::exportRunning(copied)); };
        feedback.cancelled = [&ctx] { return ctx.isCancelled(); };
        *outcome = localexport::exportToLocalDatabase(ctx.database(), path, password, feedback);
    });
    exportJob_ = job;
    // Queued, so the label is set on the thread that owns it rather than on the worker's thread.
    connect(job, &app::WorkerJob::progressReported, exportProgress_, &QLabel::setText, Qt::QueuedConnection);
    connect(job, &app::WorkerJob::finished, this, [this, outcome] { finishExport(*outcome); });
}

void DataCleanupGroup::finishExport(const localexport::Outcome& outcome)
{
    // Cleared first, so the group counts as idle again before any message is shown.
    exportJob_ = nullptr;
    exportButton_->setEnabled(true);
    exportProgress_->hide();
    exportProgress_->clear();
    cancelExport_->hide();
    const QString text = outcome.message();
    // A cancelled export produces an empty message, so it ends silently.
    if (text.isEmpty())
        return;
    // Information is used only for a complete write; for example, a written file with one empty
    // table, or with a single cut text, is shown as a warning.
    const bool fine = outcome.end == localexport::Outcome::End::Written && outcome.everyTableFilled() &&
                      outcome.adjusted == 0 && outcome.unreadableDates == 0;
    ui::showMessage(this, text, fine ? ui::MessageKind::Information : ui::MessageKind::Warning);
}

}  // namespace admin
