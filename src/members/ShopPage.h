#pragma once
#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include "members/ShopProducts.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace app {
class WorkerJob;
}
namespace ui {
class CellGrid;
}

namespace members {

// Page "器材采购" of the main window: a super user records a product of the
// equipment shop with its picture, which goes to the picture server.
class ShopPage : public QWidget {
    Q_OBJECT
public:
    explicit ShopPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();

    // Waits (processing events) until the running add and sample read are
    // done; false when msecs ran out. For tests and shutdown.
    bool waitForJobs(int msecs);
    // For tests: the hooks every add runs with from now on (see
    // AddProductHooks; the interruption is the add's own).
    void setAddHooks(AddProductHooks hooks) { addHooks_ = std::move(hooks); }
    // The picture as chosen.
    QByteArray pictureBytes() const { return picture_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onProductPictureClicked();
    void onProductOnlineToggled();
    void onProductGridCellChanged(int row, int column, bool checked);
    void onAddProductClicked();
    void showSamplePicture(const QByteArray& bytes);

    ui::CellGrid* grid_ = nullptr;
    QLabel* pictureBox_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* link_ = nullptr;
    QLineEdit* maker_ = nullptr;
    QLineEdit* description_ = nullptr;
    QLineEdit* sizeSpecs_ = nullptr;
    QLineEdit* price_ = nullptr;
    QCheckBox* online_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QString productOnlineFlag_ = QStringLiteral("N");
    QByteArray picture_;
    QPointer<app::WorkerJob> addJob_;
    QPointer<app::WorkerJob> sampleJob_;
    AddProductHooks addHooks_;
};

}  // namespace members
