/*
 * Builds the equipment shop page: a product grid, a picture box and the fields that describe a
 * product. load() resets the grid each time the page is shown and reads the sample picture on a
 * worker thread. Clicking the picture box chooses a JPEG and keeps its bytes in picture_. Add
 * checks the fields on the user-interface thread, then runs addProduct on a worker job that
 * reports by stage. addJob_ and sampleJob_ are QPointers that go null once their jobs are deleted,
 * and waitForJobs waits on both.
 */
#include "members/ShopPage.h"

#include "app/Access.h"
#include "app/ClientConfiguration.h"
#include "app/Session.h"
#include "app/WorkerJob.h"
#include "members/ShopProducts.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ListReread.h"
#include "ui/GbkLineEdit.h"
#include "ui/Named.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <atomic>
#include <memory>

namespace members {

namespace {
// The picture check fails with this text both when a picture is chosen and when the add starts;
// kExists is used both by the pre-check and by the job's Duplicate stage.
const QString kBadPicture = QStringLiteral("图片须为不超过5MB的JPG文件！");
const QString kUploadFailed = QStringLiteral("图片无法上传，添加失败！");
const QString kExists = QStringLiteral("该产品编号已存在，不得添加！！！");
}  // namespace

ShopPage::ShopPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ShopPage"));
    grid_ = ui::placed(new ui::CellGrid, "模型采购_高级表格", this, 8, 30, 608, 418);
    auto* orders = ui::placed(new QTabWidget, "高级选择夹6", this, 625, 30, 384, 616);
    orders->addTab(new QWidget, QStringLiteral("我的订单"));
    orders->addTab(new QWidget, QStringLiteral("物流信息"));
    pictureBox_ = ui::placed(new QLabel, "模型采购_图片框2", this, 8, 464, 168, 120);
    pictureBox_->setFrameShape(QFrame::Box);
    pictureBox_->setAlignment(Qt::AlignCenter);
    pictureBox_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so left presses on the picture box are caught in eventFilter
    // instead.
    pictureBox_->installEventFilter(this);

    // Each row gives a label, its input box, their object names and positions, the byte bound of
    // the GbkLineEdit and the member that receives the box; the code's 40 matches the 40-byte
    // bound of isValidProductCode.
    struct Field {
        const char* label;
        const char* labelName;
        int lx, ly;
        const char* boxName;
        int bx, by, bw;
        int maxBytes;
        QLineEdit** box;
    };
    const Field fields[] = {
        {"产品代码：", "标签58", 179, 465, "编辑框99", 238, 463, 128, 40, &code_},
        {"产品名称：", "标签60", 376, 465, "编辑框101", 438, 463, 178, 100, &name_},
        {"图片网址：", "标签59", 179, 490, "编辑框100", 238, 488, 378, 255, &link_},
        {"产品厂商：", "标签65", 179, 515, "编辑框102", 239, 513, 129, 100, &maker_},
        {"产品说明：", "标签62", 375, 515, "编辑框103", 440, 513, 176, 255, &description_},
        {"产品规格：", "标签61", 179, 540, "编辑框104", 239, 538, 129, 255, &sizeSpecs_},
        {"产品价格：", "标签63", 376, 540, "编辑框105", 440, 538, 104, 20, &price_}};
    for (const Field& f : fields) {
        ui::placed(new QLabel(QString::fromUtf8(f.label)), f.labelName, this, f.lx, f.ly, 64, 20);
        *f.box = ui::placed(new ui::GbkLineEdit(f.maxBytes), f.boxName, this, f.bx, f.by, f.bw, 20);
    }
    ui::placed(new QLabel(QStringLiteral("上线否：")), "标签64", this, 549, 540, 50, 20);
    online_ = ui::placed(new QCheckBox, "选择框18", this, 599, 540, 16, 16);
    ui::placed(new QPushButton(QStringLiteral("新建商品")), "按钮39", this, 280, 564, 64, 20);
    addButton_ = ui::placed(new QPushButton(QStringLiteral("添加")), "按钮37", this, 354, 563, 64, 20);
    ui::placed(new QPushButton(QStringLiteral("删除")), "按钮38", this, 429, 563, 60, 20);
    ui::placed(new QPushButton(QStringLiteral("创建新订单")), "按钮34", this, 216, 608, 96, 32);
    ui::placed(new QPushButton(QStringLiteral("取消选择")), "按钮36", this, 320, 608, 96, 32);
    setMinimumSize(1017, 648);

    // The online checkbox only updates productOnlineFlag_, which the add stores as the product's
    // online value.
    connect(online_, &QCheckBox::clicked, this, &ShopPage::onProductOnlineToggled);
    connect(addButton_, &QPushButton::clicked, this, &ShopPage::onAddProductClicked);
    connect(grid_, &ui::CellGrid::gridCheckToggled, this, &ShopPage::onProductGridCellChanged);
}

// Runs on every showing, so the online flag goes back to N and the grid is rebuilt: 10 rows of 60
// pixels and 6 columns, with columns 0 to 4 locked text and column 5 a checkbox.
void ShopPage::load()
{
    online_->setChecked(false);
    productOnlineFlag_ = QStringLiteral("N");
    grid_->setHasTitleRow(false);
    grid_->horizontalHeader()->hide();
    grid_->setGridColumns(6);
    const int widths[] = {100, 80, 120, 150, 80, 40};
    for (int c = 0; c < 6; ++c)
        grid_->setColumn(c, QString(), widths[c], c == 5 ? ui::CellGrid::CellKind::CheckBox : ui::CellGrid::CellKind::Text);
    grid_->setGridRows(10);
    for (int r = 0; r < 10; ++r) {
        grid_->setRowHeight(r, 60);
        for (int c = 0; c < 5; ++c)
            grid_->setCellLocked(r, c, true);
    }
    // Column 4 gets a 10-point font so longer text fits in its 80-pixel width.
    QFont small = grid_->font();
    small.setPointSize(10);
    for (int r = 0; r < 10; ++r)
        grid_->setCellFont(r, 4, small);

    // The sample picture is read off the user-interface thread.
    const QString address = app::clientConfiguration().shopSamplePictureAddress;
    // With no address configured nothing is read; while an earlier read's job still exists, no
    // second one starts.
    if (address.isEmpty() || sampleJob_)
        return;
    // The page may be destroyed before the read ends, so only a QPointer is captured; the result
    // is queued to qApp so that showSamplePicture runs on the user-interface thread, and it is
    // dropped if the page is gone.
    QPointer<ShopPage> page(this);
    sampleJob_ = app::WorkerJob::start([address, page](app::WorkerContext&) {
        // A failed or oversized read is silent: the grid just shows no sample.
        std::optional<QByteArray> bytes = fetchPicture(address);
        if (!bytes)
            return;
        QMetaObject::invokeMethod(
            qApp, [page, data = *bytes] {
                if (page)
                    page->showSamplePicture(data);
            },
            Qt::QueuedConnection);
    });
}

// Bytes that do not decode are ignored, as is a grid with no item at (0, 0); the picture is scaled
// to fit within 96 by 56 so it sits inside the 100-wide, 60-high cell.
void ShopPage::showSamplePicture(const QByteArray& bytes)
{
    QPixmap picture;
    if (!picture.loadFromData(bytes))
        return;
    if (QTableWidgetItem* cell = grid_->item(0, 0))
        cell->setData(Qt::DecorationRole, picture.scaled(96, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool ShopPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pictureBox_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        onProductPictureClicked();
        // Returning true consumes the press so the label does not also handle it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ShopPage::onProductPictureClicked()
{
    const QString path = ui::chooseOpenFile(this, QStringLiteral("产品图片"), QStringLiteral("JPG 图片 (*.jpg)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    // The size is checked before reading so a huge file is never loaded into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureBytes) {
        ui::showMessage(this, kBadPicture);
        return;
    }
    // Reading one byte past the bound catches a file that grew after the size check: 5 242 880
    // bytes are allowed, and 5 242 881 read means too big.
    const QByteArray bytes = file.read(kMaxPictureBytes + 1);
    QPixmap shown;
    // The bytes must start like a JPEG and also decode; only then is picture_ replaced, so a bad
    // choice keeps the earlier picture.
    if (bytes.size() > kMaxPictureBytes || !looksLikeJpeg(bytes) || !shown.loadFromData(bytes)) {
        ui::showMessage(this, kBadPicture);
        return;
    }
    picture_ = bytes;
    // Four pixels are taken off the box size so the scaled picture clears the box frame.
    pictureBox_->setPixmap(shown.scaled(pictureBox_->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ShopPage::onProductOnlineToggled()
{
    productOnlineFlag_ = online_->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
}

void ShopPage::onProductGridCellChanged(int row, int column, bool checked)
{
    // Only the checkbox column greys the row; the grey or white colour is applied across every
    // column.
    if (column != 5)
        return;
    const QColor colour = checked ? QColor(100, 100, 100) : QColor(Qt::white);
    for (int c = 0; c < grid_->gridColumns(); ++c)
        grid_->setCellBackground(row, c, colour);
}

// With no picture, code or link, the click does nothing and shows no message.
void ShopPage::onAddProductClicked()
{
    if (picture_.isEmpty() || code_->text().isEmpty() || link_->text().isEmpty())
        return;
    if (!app::roles::requireSuperUser(this))
        return;
    if (!isValidProductCode(code_->text())) {
        ui::showMessage(this, QStringLiteral("产品代码不能含有“/”“\\”或控制字符，且不超过40字节！"));
        return;
    }
    if (picture_.size() > kMaxPictureBytes || !looksLikeJpeg(picture_)) {
        ui::showMessage(this, kBadPicture);
        return;
    }
    const std::optional<Cents> price = parseAmount(price_->text());
    if (!price) {
        ui::showMessage(this, QStringLiteral("金额输入有误！"));
        return;
    }
    // This count runs on the login connection on the user-interface thread; a duplicate that slips
    // past it is still reported by the job as Duplicate.
    const std::optional<qint64> existing = countProducts(app::loginConnection(), code_->text());
    if (!existing) {
        ui::showMessage(this, QStringLiteral("操作失败！"));
        return;
    }
    if (*existing > 0) {
        ui::showMessage(this, kExists);
        return;
    }
    // Every value is read from the widgets now and captured by value, because the job runs on
    // another thread.
    ShopProduct product;
    product.code = code_->text();
    product.pictureLink = link_->text();
    product.name = name_->text();
    product.maker = maker_->text();
    product.description = description_->text();
    product.sizeSpecs = sizeSpecs_->text();
    product.price = *price;
    product.online = productOnlineFlag_;
    product.recordedAt = app::loginState().serverNow;
    const app::ClientConfiguration& config = app::clientConfiguration();
    const FtpTarget ftp{config.pictureFtpHost, config.pictureFtpPort, config.pictureFtpAccount,
                        config.pictureFtpPassword};
    const QString webHost = config.pictureWebHost;
    // The picture is copied so that choosing another picture while the add runs cannot change what
    // is uploaded.
    const QByteArray picture = picture_;
    const AddProductHooks testHooks = addHooks_;

    // The button stays disabled until the job finishes, so only one add runs from this page at a
    // time.
    addButton_->setEnabled(false);
    // Set by the job when the product's commit lost its reply.
    auto outcomeUnknown = std::make_shared<std::atomic<bool>>(false);
    addJob_ = app::WorkerJob::startForPage(this, nullptr, [=](app::WorkerContext& ctx) {
        // Breaking the job off (the window closing) ends its waits on the
        // picture server as it ends those on the database.
        TransferInterruption interruption;
        const app::BreakOffAction breakOff(ctx, [&interruption] { interruption.interrupt(); });
        AddProductHooks hooks = testHooks;
        // The job's own interruption replaces any interruption set in the test hooks.
        hooks.interruption = &interruption;
        const AddProductOutcome outcome = addProduct(ctx.database(), product, webHost, ftp, picture, hooks);
        *outcomeUnknown = outcome.error.kind == db::ErrorKind::OutcomeUnknown;
        switch (outcome.stage) {
        case AddProductOutcome::Stage::Added: ctx.message(QStringLiteral("添加模型产品成功！")); break;
        case AddProductOutcome::Stage::Duplicate: ctx.message(kExists); break;
        case AddProductOutcome::Stage::UploadFailed:
            ctx.message(kUploadFailed + QLatin1Char('\n') + outcome.reason, ui::MessageKind::Warning);
            break;
        case AddProductOutcome::Stage::Failed: {
            // A product whose commit lost its reply may have been stored: that is said.
            const QString failed = QStringLiteral("操作失败！");
            // writeFailureText is used only when the commit's reply was lost; otherwise the plain
            // failure text is shown.
            ctx.message(*outcomeUnknown ? ui::writeFailureText(outcome.error, failed) : failed, ui::MessageKind::Warning);
            break;
        }
        }
    });
    // The product and its picture are stored together or not at all; a
    // plain cancel lets the add finish.
    addJob_->finishWritesWhenCancelled();
    // The button may be destroyed before the job finishes, so it is held by a QPointer.
    QPointer<QPushButton> button(addButton_);
    connect(addJob_, &app::WorkerJob::finished, this, [this, button, outcomeUnknown] {
        if (button)
            button->setEnabled(true);
        // A product that may have been stored makes the page reread on the next action.
        if (*outcomeUnknown)
            ui::rereadOnNextAction(this);
    });
}

bool ShopPage::waitForJobs(int msecs)
{
    QElapsedTimer timer;
    timer.start();
    // Events are processed in passes of up to 20 ms, so the job pointers can go null while the
    // loop waits; with msecs at 0 the loop does not run.
    while ((addJob_ || sampleJob_) && timer.elapsed() < msecs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A last pass delivers events posted just as the loop ended, such as a queued sample picture.
    QCoreApplication::processEvents();
    return !addJob_ && !sampleJob_;
}

}  // namespace members
