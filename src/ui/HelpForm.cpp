/*
 * Shows the help file. showHelp finds it, opens a .chm file through the desktop, and otherwise
 * shows HTML in a THelp_Form, reusing one the same owner already has. THelp_Form loads the file
 * into a text browser and builds a contents tree from level-2 and level-3 headings. Each item
 * keeps its block's position, so clicking it scrolls that heading to the top. installHelpKey adds
 * an application-wide filter that answers a bare F1 no shortcut took; the caller must keep the
 * returned filter alive for F1 to keep working.
 */
#include "ui/HelpForm.h"

#include "platform/MessageReporter.h"
#include "program/ProgramInfo.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <QUrl>

namespace {

// The document's own list of contents repeats what the tree shows.
const QString DocumentContentsHeading = QStringLiteral("Содержание");
// The data role on column 0 that holds a heading block's position in the document.
constexpr int BlockPositionRole = Qt::UserRole;

} // namespace

THelp_Form::THelp_Form(QWidget* parent)
    : QDialog(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Help_Form"));
    setWindowTitle(QStringLiteral("Справка"));

    Contents_Tree = new QTreeWidget;
    Contents_Tree->setObjectName(QStringLiteral("Contents_Tree"));
    Contents_Tree->setHeaderLabel(QStringLiteral("Содержание"));
    // A long heading ends in "..." and shows whole as the item's tool tip.
    Contents_Tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    // The tree is always fully expanded, so top-level expanders would serve no purpose.
    Contents_Tree->setRootIsDecorated(false);
    // Both a click and activation (Enter or double-click) jump to the heading.
    connect(Contents_Tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { Contents_TreeClick(item); });
    connect(Contents_Tree, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { Contents_TreeClick(item); });

    Help_Browser = new QTextBrowser;
    Help_Browser->setObjectName(QStringLiteral("Help_Browser"));
    // Links inside the help move within it; an address on the Internet opens in the browser.
    Help_Browser->setOpenLinks(true);
    Help_Browser->setOpenExternalLinks(true);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(Contents_Tree);
    splitter->addWidget(Help_Browser);
    // Only the browser takes extra width when the window is resized.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({340, 580});

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
    resize(920, 640);
}

bool THelp_Form::openFile(const QString& fileName)
{
    // An unreadable file fails before the browser is touched, so any page already shown stays.
    if (!QFileInfo(fileName).isReadable())
        return false;
    // The source is forced to load as HTML whatever its suffix, then the tree is rebuilt from the
    // new document.
    Help_Browser->setSource(QUrl::fromLocalFile(fileName), QTextDocument::HtmlResource);
    FillContents();
    // Success means the loaded document has content, not just that the file was readable.
    return !Help_Browser->document()->isEmpty();
}

void THelp_Form::FillContents()
{
    Contents_Tree->clear();
    QTreeWidgetItem* section = nullptr;
    for (QTextBlock block = Help_Browser->document()->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        const QString text = block.text().simplified();
        // Keeps only non-empty level-2 and level-3 headings other than the document's own contents
        // heading; a level-1 title, for example, is skipped.
        if (level < 2 || level > 3 || text.isEmpty() || text == DocumentContentsHeading)
            continue;
        // A level-3 heading before any level-2 one has no section to sit in, so it goes at the top
        // level.
        auto* item = level == 2 || !section ? new QTreeWidgetItem(Contents_Tree) : new QTreeWidgetItem(section);
        item->setText(0, text);
        item->setToolTip(0, text);
        // The block's position is stored rather than the block itself, because a block can be
        // found again by position.
        item->setData(0, BlockPositionRole, block.position());
        if (level == 2)
            section = item;
    }
    Contents_Tree->expandAll();
}

void THelp_Form::Contents_TreeClick(QTreeWidgetItem* item)
{
    // Null can arrive through the activation signal; it is ignored.
    if (!item)
        return;
    // The heading goes to the top of the view.
    const QTextBlock block = Help_Browser->document()->findBlock(item->data(0, BlockPositionRole).toInt());
    // The block's top in document coordinates becomes the scroll bar value, which puts the heading
    // at the top of the view.
    const QRectF place = Help_Browser->document()->documentLayout()->blockBoundingRect(block);
    Help_Browser->verticalScrollBar()->setValue(int(place.top()));
}

void showHelp(QWidget* owner, const QString& appFolder)
{
    const QString caption = QStringLiteral("Информация");
    const QString helpFile = findHelpFile(appFolder);
    if (helpFile.isEmpty()) {
        messageReporter().showMessage(QStringLiteral("Файл справки не найден:\n")
                                          + QDir::toNativeSeparators(helpFileBesideProgram(appFolder)),
                                      caption, MessageIcon::Warning);
        return;
    }
    const auto cannotOpen = [&] {
        messageReporter().showMessage(QStringLiteral("Не удалось открыть файл справки:\n")
                                          + QDir::toNativeSeparators(helpFile),
                                      caption, MessageIcon::Warning);
    };
    // A compiled help file is handed to the system handler; only a failure to open it is reported.
    if (helpFile.endsWith(QStringLiteral(".chm"), Qt::CaseInsensitive)) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile)))
            cannotOpen();
        return;
    }
    THelp_Form* help = nullptr;
    // With no owner a new form is always made. Otherwise the last direct THelp_Form child found is
    // reused.
    if (owner)
        for (THelp_Form* existing : owner->findChildren<THelp_Form*>(QString(), Qt::FindDirectChildrenOnly))
            help = existing;
    // Records whether this call created the form, so a failed load discards only a form made here.
    const bool made = !help;
    if (made) {
        help = new THelp_Form(owner);
        help->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The file is reloaded only when the form shows another source. On failure a new form is
    // discarded, while a reused one keeps its page.
    if (help->browser()->source() != QUrl::fromLocalFile(helpFile) && !help->openFile(helpFile)) {
        if (made)
            help->deleteLater();
        cannotOpen();
        return;
    }
    // Raising and activating bring a reused form in front of its owner.
    help->show();
    help->raise();
    help->activateWindow();
}

namespace {

class HelpKey final : public QObject {
public:
    explicit HelpKey(std::function<QString()> appFolder)
        : m_appFolder(std::move(appFolder))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key press reaches here only when no shortcut took it: the main window's F1 action
        // answers there itself.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare F1 counts; Shift+F1 and other combinations pass through.
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        // The modal dialog, when there is one, becomes the owner so the help shows over it;
        // otherwise the window of the widget that got the key is used.
        QWidget* owner = QApplication::activeModalWidget();
        if (!owner)
            owner = static_cast<QWidget*>(watched)->window();
        // A test run's screen keeps its keys: nothing may open over the tester's stimuli.
        if (owner->isFullScreen() || static_cast<QWidget*>(watched)->window()->isFullScreen())
            return false;
        // Returning true consumes the key so nothing else acts on this F1.
        showHelp(owner, m_appFolder());
        return true;
    }

private:
    // Called at each F1, so the folder is read afresh every time.
    std::function<QString()> m_appFolder;
};

} // namespace

std::unique_ptr<QObject> installHelpKey(std::function<QString()> appFolder)
{
    auto filter = std::make_unique<HelpKey>(std::move(appFolder));
    // Installed on the application object, so it sees key events for every object.
    qApp->installEventFilter(filter.get());
    return filter;
}
