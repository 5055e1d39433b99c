#pragma once

#include <QProxyStyle>

namespace korvel {

// Popup menu entries that are not separators stand 26 pixels high (scaled with the
// screen by Qt), so the entries of both popup menus are easy to hit.
class MenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int EntryHeight = 26;

    using QProxyStyle::QProxyStyle;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};

// Dotted lines that connect the folder tree's nodes, under the expand buttons of the
// base style.
class TreeLineStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
};

}  // namespace korvel
