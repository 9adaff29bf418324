#pragma once

#include <QWidget>

class QLabel;

// A band 22 pixels high painted with a vertical gradient from the button shadow colour to the
// button face colour, carrying a bold caption.
class TGradientBand final : public QWidget {
    Q_OBJECT

public:
    explicit TGradientBand(const QString& caption, QWidget* parent = nullptr);
    QLabel* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
};
