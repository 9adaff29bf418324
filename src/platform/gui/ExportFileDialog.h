#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// The save dialog of the results window, behind a wrapper that tests answer in advance so that
// they never block on a real dialog.
class TExportFileDialog {
public:
    struct Answer {
        QString FileName; // empty: the user cancelled
        QString Filter;   // the filter chosen in the dialog
    };

    static Answer getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                  const QStringList& filters);

    // The answer the next call gives without showing a dialog (tests only).
    static void setNextAnswer(const QString& fileName, const QString& filter);

private:
    static std::optional<Answer> s_nextAnswer;
};
