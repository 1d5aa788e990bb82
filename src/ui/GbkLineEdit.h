#pragma once
#include <QLineEdit>

namespace ui {

// An edit box whose length limit counts bytes of the GBK text (a Chinese
// character counts two) and that refuses characters GBK cannot hold.
class GbkLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit GbkLineEdit(int maxGbkBytes = 0, QWidget* parent = nullptr);

    // 0: no limit.
    void setMaxGbkBytes(int maxBytes);
    int maxGbkBytes() const { return maxBytes_; }

private:
    int maxBytes_ = 0;
};

// A box with the name it carries in the design.
GbkLineEdit* namedGbkEdit(const QString& name, int maxGbkBytes, QWidget* parent = nullptr);

}  // namespace ui
