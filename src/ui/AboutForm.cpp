/*
 * Builds and shows the modal about box: a sunken white panel with the emblem on the left and two
 * bold, centred, dark-red labels for the product name and the version, above a single close
 * button. The constructor lays out all widgets first and then calls InitAboutForm, which is the
 * only place the two texts are set. ShowAboutForm creates the dialog on the stack over the active
 * window and blocks in exec until the dialog is closed.
 */
#include "ui/AboutForm.h"

#include "program/ProgramInfo.h"
#include "ui/ActionIcons.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAbout_Form::TAbout_Form(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , AppName_Label(new QLabel)
    , Version_Label(new QLabel)
    , Ok_But(new QPushButton(QStringLiteral("&Закрыть")))
{
    setObjectName(QStringLiteral("About_Form"));
    setWindowTitle(QStringLiteral("О программе"));
    AppName_Label->setObjectName(QStringLiteral("AppName_Label"));
    Version_Label->setObjectName(QStringLiteral("Version_Label"));
    Ok_But->setObjectName(QStringLiteral("Ok_But"));

    auto* panel = new QFrame;
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    // Without auto-fill the frame does not paint its own background, so the white window colour
    // set below would not show.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);

    auto* emblem = new QLabel;
    emblem->setObjectName(QStringLiteral("Emblem_Image"));
    emblem->setPixmap(emblemImage(64));
    emblem->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    const QColor darkRed(128, 0, 0);
    for (QLabel* label : {AppName_Label, Version_Label}) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, darkRed);
        label->setPalette(colours);
    }
    // This runs after the loop, so the enlarged font starts from the bold one. A 9-point font
    // becomes 13.5 points.
    QFont nameFont = AppName_Label->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.5);
    AppName_Label->setFont(nameFont);
    // Word wrap lets a long name break over several lines inside the fixed 300-pixel width instead
    // of widening the dialog.
    AppName_Label->setWordWrap(true);

    auto* texts = new QVBoxLayout;
    texts->addStretch();
    texts->addWidget(AppName_Label);
    texts->addWidget(Version_Label);
    texts->addStretch();
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(emblem);
    panelLayout->addLayout(texts, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok_But);
    buttons->addStretch();
    Ok_But->setDefault(true);
    // Accepting ends exec in ShowAboutForm. As the default button, it also answers the Enter key.
    connect(Ok_But, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    setFixedWidth(300);
    InitAboutForm();
}

void TAbout_Form::InitAboutForm()
{
    AppName_Label->setText(ProductName);
    Version_Label->setText(QStringLiteral("Версия ") + programVersion());
}

void ShowAboutForm()
{
    TAbout_Form form(QApplication::activeWindow());
    form.exec();
}
