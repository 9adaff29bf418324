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

    // What the dialog was opened with.
    struct Request {
        QString Path;   // the proposed file, in the folder the dialog opens
        QString Filter; // the filter chosen at opening
    };

    // path: the proposed file (or a folder); selectedFilter: the filter chosen at opening, the
    // first of filters when empty.
    static Answer getSaveFileName(QWidget* parent, const QString& caption, const QString& path,
                                  const QStringList& filters, const QString& selectedFilter = {});

    // The answer the next call gives without showing a dialog (tests only).
    static void setNextAnswer(const QString& fileName, const QString& filter);
    // What the last call was opened with (tests only).
    static Request lastRequest() { return s_lastRequest; }

private:
    static std::optional<Answer> s_nextAnswer;
    static Request s_lastRequest;
};
