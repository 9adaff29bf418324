/*
 * The next getSaveFileName returns the one answer set by setNextAnswer; any other call shows Qt's
 * save dialog.
 */
#include "platform/gui/ExportFileDialog.h"

#include <QFileDialog>

std::optional<TExportFileDialog::Answer> TExportFileDialog::s_nextAnswer;

TExportFileDialog::Answer TExportFileDialog::getSaveFileName(QWidget* parent, const QString& caption,
                                                             const QString& dir, const QStringList& filters)
{
    if (s_nextAnswer) {
        const Answer answer = *s_nextAnswer;
        // Cleared at once, so a stored answer serves exactly one call.
        s_nextAnswer.reset();
        return answer;
    }
    Answer answer;
    // The first filter is preselected; the dialog writes back the filter chosen.
    answer.Filter = filters.value(0);
    answer.FileName = QFileDialog::getSaveFileName(parent, caption, dir,
                                                   filters.join(QStringLiteral(";;")), &answer.Filter);
    return answer;
}

void TExportFileDialog::setNextAnswer(const QString& fileName, const QString& filter)
{
    s_nextAnswer = Answer{fileName, filter};
}
