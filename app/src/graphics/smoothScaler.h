#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTransform>

#include <vector>

// Draws an image scaled as QPainter::drawImage does with its smooth
// transform: each device pixel whose centre falls on the image blends the
// four image pixels around that place, weighed in 256ths. A zoom draws every
// picture in view so, from the pixels held, until its sharp render lands.
// Qt's own smooth fetch steps along each row with AVX2 gather instructions,
// which processors mitigated against Gather Data Sampling run several times
// slower than plain loads: there the zoom spent most of its time in them.
// This one loads the pixels plainly, and leaves out the parts of rows where
// a drawing's pixels are wholly transparent, which add nothing.
class SmoothScaler
{
public:
    // Where each row of an image has pixels not wholly transparent, found
    // as the rows are first drawn; the image's owner keeps it while the
    // pixels stay the same and clears it when they change.
    class RowInk
    {
    public:
        void clear() { std::vector<Row>().swap(rows); }

    private:
        friend class SmoothScaler;
        struct Row
        {
            int first = 0;
            int last = -1;
            bool known = false;
        };
        // Room for every row of the image, before rows are looked up.
        void fit(const QImage &image);
        const Row &of(const QImage &image, int row)
        {
            Row &ink = rows[size_t(row)];
            if (!ink.known)
                find(image, row, &ink);
            return ink;
        }
        static void find(const QImage &image, int row, Row *ink);
        std::vector<Row> rows;
    };

    // Draws image through toDevice, a scale and a move in the painter's
    // pixels, within the rectangle given and wherever the painter draws.
    // False, with nothing drawn, for what it does not draw so: a turn, a
    // mirror, a painter with a transform, opacity or pixel ratio of its
    // own, pixels not premultiplied.
    static bool draw(QPainter *painter, const QImage &image, const QTransform &toDevice, const QRect &within,
                     RowInk *ink);
};
