#pragma once

#include "data/Records.h"
#include "results/ConclusionHead.h"
#include "results/PagedDocument.h"
#include "results/TesterDynamics.h"

#include <QImage>
#include <QString>
#include <memory>

class QTextDocument;

// The document "Динамика показателей": the tester, a table of every test in date order, the
// charts of mean reaction time and UR across the tests, and two tests compared. It is a rich-text
// document like the conclusion, so it is shown, printed and exported (PDF, RTF, HTML) the same
// way.

inline const QString DynamicsTitle = QStringLiteral("Динамика показателей");

// Names of the two chart pictures inside the document.
inline const QString MeanReactionPictureName = QStringLiteral("dynamics_mean_rt.png");
inline const QString StabilityPictureName = QStringLiteral("dynamics_ur.png");

// The document's text; comparison holds the two compared tests (none when Earlier is -1).
QString dynamicsDocumentHtml(const TUser& user, const QVector<TDynamicsRow>& rows,
                             const TDynamicsComparison& comparison, const TConclusionHead& head = {});

// The document with the two chart pictures in it (a null picture is left out).
std::unique_ptr<QTextDocument> dynamicsDocument(const TUser& user, const QVector<TDynamicsRow>& rows,
                                                const TDynamicsComparison& comparison, const QImage& meanReaction,
                                                const QImage& stability, const TConclusionHead& head = {});

// The document with its charts drawn (drawLineChart: needs the application's fonts).
std::unique_ptr<QTextDocument> dynamicsDocumentWithCharts(const TUser& user, const QVector<TDynamicsRow>& rows,
                                                          const TDynamicsComparison& comparison,
                                                          const TConclusionHead& head = {});

// From page 2 on the footer names the document and the tester.
TPageOptions dynamicsPageOptions(const TUser& user);
