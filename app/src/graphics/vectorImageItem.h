#pragma once

#include "graphics/pictureCache.h"

#include <QGraphicsSvgItem>
#include <QByteArray>
#include <QPointer>
#include <QSizeF>

class ParserCore;
class QSvgRenderer;

// Draws an item's SVG text, one drawing pixel at its size in millimetres.
// The renderer is a child of the item and dies with it; clones made for a
// group draw through the same renderer (see DataManager's ownership rule).
class VectorImageItem : public QGraphicsSvgItem
{
public:
    enum { Type = QGraphicsItem::UserType + 2 };
    // Set on a view's viewport, true: after a zoom there the picture is
    // shown scaled from the pixels it has until it is rendered anew on other
    // threads, so that the view does not wait for every picture it shows.
    static constexpr const char *SharpensLaterProperty = "picturesSharpenLater";

    explicit VectorImageItem(ParserCore *parser);
    ~VectorImageItem() override;

    QSizeF getSizeInMM() const;
    int type() const override { return Type; }

    // Starts rendering the picture on other threads for the first visible
    // view that shows it, as it stands now, so that its next paint there
    // finds its pixels ready or under way. Called once the item is placed.
    void prepareFirstPaint();

    // Draws from pixels kept at the scale and turn of the view.
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;

    QSvgRenderer *renderer = nullptr;
    double widthMM = 0.0;
    double heightMM = 0.0;

private:
    void followRenderer(QSvgRenderer *drawing);
    // Draws the picture from its vectors, in item coordinates.
    void drawInto(QPainter *target);
    // Whether another thread can draw what the item shows, from its text.
    bool drawnFromText(const QSvgRenderer *drawing) const;
    PictureCache::Render threadRender() const;

    // The text the renderer was loaded from; other threads render their own
    // copies of the drawing from it.
    QByteArray drawingText;
    PictureCache cache;
    QPointer<QSvgRenderer> followedRenderer;
    QMetaObject::Connection followedChanges;
};
