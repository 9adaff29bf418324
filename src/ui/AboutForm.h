#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: the program's name and the four-part version of the build.
class TAbout_Form final : public QDialog {
    Q_OBJECT

public:
    explicit TAbout_Form(QWidget* parent = nullptr);

private:
    void InitAboutForm();

    QLabel* AppName_Label;
    QLabel* Version_Label;
    QPushButton* Ok_But;
};

void ShowAboutForm();
