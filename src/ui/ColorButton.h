#pragma once

#include "program/ApplicationOptions.h"

#include <QColor>
#include <QList>
#include <QToolButton>

class QMenu;

// A button that shows a colour (a swatch and its name) and offers a menu of colours, the custom colours and
// "&Другой..." for any other colour. It keeps the colour in the settings' 32-bit encoding, so
// a system colour stays a system colour until the user picks another.
class TColorButton final : public QToolButton {
    Q_OBJECT

public:
    explicit TColorButton(QWidget* parent = nullptr);

    TColor colorValue() const { return m_value; }
    void setColorValue(TColor value);

    // Custom colours offered in the menu and handed to the colour dialog.
    void addCustomColor(TColor value);
    const QList<TColor>& customColors() const { return m_customColors; }

    // The colour to paint for a settings value (system colours from the application palette).
    static QColor toQColor(TColor value);
    static TColor fromQColor(const QColor& color);
    // The name the button and its menu show: the named colour's, a system colour's role, or
    // "Другой (#RRGGBB)".
    static QString colorName(TColor value);

private:
    void rebuildMenu();
    void pickOther();
    void updateFace();

    TColor m_value = clWhite;
    QList<TColor> m_customColors;
    QMenu* m_menu;
};
