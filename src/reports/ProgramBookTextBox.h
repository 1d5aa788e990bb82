#pragma once
#include <QPlainTextEdit>

namespace reports {

// The program-book text box: a fixed-width CJK font so that the athlete
// columns line up, and CR LF line ends in what the user copies out.
class ProgramBookTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ProgramBookTextBox(QWidget* parent = nullptr);

    // The text as built: CR LF line ends.
    QString programBookText() const;
    // Appends text with CR LF line ends at the end of the box.
    void appendProgramBookText(const QString& text);

protected:
    QMimeData* createMimeDataFromSelection() const override;
};

}  // namespace reports
