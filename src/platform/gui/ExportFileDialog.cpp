#include "platform/gui/ExportFileDialog.h"

#include <QFileDialog>

std::optional<TExportFileDialog::Answer> TExportFileDialog::s_nextAnswer;
TExportFileDialog::Request TExportFileDialog::s_lastRequest;

TExportFileDialog::Answer TExportFileDialog::getSaveFileName(QWidget* parent, const QString& caption,
                                                             const QString& path, const QStringList& filters,
                                                             const QString& selectedFilter)
{
    Answer answer;
    answer.Filter = filters.contains(selectedFilter) ? selectedFilter : filters.value(0);
    s_lastRequest = Request{path, answer.Filter};
    if (s_nextAnswer) {
        answer = *s_nextAnswer;
        s_nextAnswer.reset();
        return answer;
    }
    answer.FileName = QFileDialog::getSaveFileName(parent, caption, path, filters.join(QStringLiteral(";;")),
                                                   &answer.Filter);
    return answer;
}

void TExportFileDialog::setNextAnswer(const QString& fileName, const QString& filter)
{
    s_nextAnswer = Answer{fileName, filter};
}
