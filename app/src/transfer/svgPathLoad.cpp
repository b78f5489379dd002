/*
 * Parses SVG path data into a list of elements in absolute pixels. loadPath takes one command per
 * turn of its main loop and then as many value groups as follow it, adding the current point to
 * relative coordinates. The current point, the last control point, the previous kind and the start
 * of the subpath carry over from element to element, so they must be updated with each one
 * appended. The first error ends the parse with false and leaves the elements read so far in the
 * list. The token-list functions offer the same reading step by step.
 */
#include "transfer/svgPath.h"

#include "transfer/finitePoint.h"
#include "transfer/numberText.h"
#include "transfer/pathTokenReader.h"

#include <QDebug>

#include <cmath>

namespace {

} // namespace

// Numbers follow the SVG grammar: an exponent may be written "e" or "E" with
// an optional sign, since the system's own writers print 1e6 and up as
// "1e+06". A "+" elsewhere only separates, as do blanks and commas.
void SvgPath::pathSplit(QStringList *tokens, const QString &text)
{
    tokens->clear();
    for (PathTokenReader reader(text); !reader.atEnd(); reader.skip())
        tokens->append(reader.token());
}

// Takes the first token off the list even when it is no command, so a failed call cannot be
// repeated on the same token. The two outputs are written only on success.
bool SvgPath::pathGetNextCmd(QStringList *tokens, EN_SVG_PATH_ELE *type,
                             EN_SVG_PATH_VALUE *valueType)
{
    if (tokens->isEmpty()) {
        qDebug();
        return false;
    }
    const QString letter = tokens->takeFirst();

    struct Command {
        const char *letter;
        EN_SVG_PATH_ELE type;
        EN_SVG_PATH_VALUE valueType;
    };
    static const Command commands[] = {
        {"M", SVG_PATH_ELE_M, SVG_PATH_VALUE_ABSOLUTE}, {"m", SVG_PATH_ELE_M, SVG_PATH_VALUE_RELATIVE},
        {"Z", SVG_PATH_ELE_Z, SVG_PATH_VALUE_ABSOLUTE}, {"z", SVG_PATH_ELE_Z, SVG_PATH_VALUE_RELATIVE},
        {"L", SVG_PATH_ELE_L, SVG_PATH_VALUE_ABSOLUTE}, {"l", SVG_PATH_ELE_L, SVG_PATH_VALUE_RELATIVE},
        {"H", SVG_PATH_ELE_H, SVG_PATH_VALUE_ABSOLUTE}, {"h", SVG_PATH_ELE_H, SVG_PATH_VALUE_RELATIVE},
        {"V", SVG_PATH_ELE_V, SVG_PATH_VALUE_ABSOLUTE}, {"v", SVG_PATH_ELE_V, SVG_PATH_VALUE_RELATIVE},
        {"C", SVG_PATH_ELE_C, SVG_PATH_VALUE_ABSOLUTE}, {"c", SVG_PATH_ELE_C, SVG_PATH_VALUE_RELATIVE},
        {"S", SVG_PATH_ELE_S, SVG_PATH_VALUE_ABSOLUTE}, {"s", SVG_PATH_ELE_S, SVG_PATH_VALUE_RELATIVE},
        {"Q", SVG_PATH_ELE_Q, SVG_PATH_VALUE_ABSOLUTE}, {"q", SVG_PATH_ELE_Q, SVG_PATH_VALUE_RELATIVE},
        {"T", SVG_PATH_ELE_T, SVG_PATH_VALUE_ABSOLUTE}, {"t", SVG_PATH_ELE_T, SVG_PATH_VALUE_RELATIVE},
        {"A", SVG_PATH_ELE_A, SVG_PATH_VALUE_ABSOLUTE}, {"a", SVG_PATH_ELE_A, SVG_PATH_VALUE_RELATIVE},
    };
    for (const Command &command : commands) {
        // Compares the whole token and its case, since case alone separates absolute from
        // relative: "l" matches, "ll" does not.
        if (letter == QLatin1String(command.letter)) {
            *type = command.type;
            *valueType = command.valueType;
            return true;
        }
    }
    qDebug();
    return false;
}

// With convert false the number is returned as written, which suits values that are not lengths,
// such as an angle. Apart from the empty list, a failed call still removes its token and writes
// *value.
bool SvgPath::pathGetNextNum(QStringList *tokens, qreal *value, EN_SVG_UNIT unit, qreal dpi,
                             bool convert)
{
    if (tokens->isEmpty()) {
        qDebug();
        return false;
    }
    bool ok = false;
    double number = NumberText::toDouble(tokens->first(), &ok);
    if (ok && convert) {
        number = UnitTransfer::toSvgPixel(number, unit, dpi);
        // A huge number times a resolution can still overflow.
        if (!std::isfinite(number)) {
            number = 0.0;
            ok = false;
        }
    }
    *value = number;
    // Must precede the removal, after which first() would be the following token or, on an empty
    // list, not allowed.
    if (!ok)
        qDebug() << tokens->first();
    tokens->removeFirst();
    return ok;
}

// Returns false for empty text before touching the elements, while every later failure happens
// after the old list was cleared.
bool SvgPath::loadPath(const QString &text, EN_SVG_UNIT unit, qreal dpi)
{
    if (text.isEmpty()) {
        qDebug() << "Path string is empty.";
        return false;
    }

    elements.clear();
    // A single move such as "M 10 20" already has three tokens; "M 10" has two and is refused.
    if (PathTokenReader::countTokens(text, 3) < 3) {
        qDebug() << "Path string is short.";
        return false;
    }

    QPointF currentPoint(0, 0);
    // Only meaningful while prevElement is a curve; lines and moves leave an old value here, which
    // is why the smooth commands test prevElement before using it.
    QPointF lastControlPoint(0, 0);
    int subpathStartIndex = 0;
    // NONE means that this call has not appended anything yet.
    EN_SVG_PATH_ELE prevElement = SVG_PATH_ELE_NONE;

    // Reads the tokens in place; it does what pathSplit, pathGetNextCmd and
    // pathGetNextNum would do on the token list, converting each number once.
    PathTokenReader tokens(text);
    // Lengths and coordinates go through here and are converted to pixels at once, so the sums
    // below never mix units.
    const auto number = [&tokens, unit, dpi](qreal *value) {
        return tokens.takeNumber(value, unit, dpi, true);
    };
    const auto pointFrom = [&number](QPointF *p) {
        qreal x = 0.0;
        qreal y = 0.0;
        // x is read before y, and *p stays unchanged unless both succeed.
        if (!number(&x) || !number(&y))
            return false;
        *p = QPointF(x, y);
        return true;
    };
    // A coordinate that overflows while relative offsets are added up must
    // not become geometry.
    const auto finite = [](const QPointF &p) {
        if (isFinitePoint(p))
            return true;
        qDebug();
        return false;
    };
    // The one place that adds elements, so prevElement always names the kind of the last one in
    // the list.
    const auto append = [this, &prevElement](const SvgPathEle &element) {
        elements.append(element);
        prevElement = element.getPathEle();
    };

    while (!tokens.atEnd()) {
        EN_SVG_PATH_ELE type = SVG_PATH_ELE_NONE;
        EN_SVG_PATH_VALUE valueType = SVG_PATH_VALUE_ABSOLUTE;
        // Every turn must start with a command letter. Numbers left over after Z, as in "Z 5",
        // therefore end the parse here.
        if (!tokens.takeCommand(&type, &valueType)) {
            qDebug() << "Cannot get next path.";
            return false;
        }
        const bool relative = valueType == SVG_PATH_VALUE_RELATIVE;
        // Refilled for each element of the command; the list receives a copy.
        SvgPathEle scratch;

        switch (type) {
        case SVG_PATH_ELE_M: {
            QPointF p;
            if (!pointFrom(&p)) {
                if (!relative)
                    qDebug() << "Cannot get next path element M value A.";
                else if (prevElement == SVG_PATH_ELE_NONE)
                    qDebug() << "Cannot get next path element M prevElement NONE.";
                else
                    qDebug() << "Cannot get next path element M prevElement Other NONE.";
                return false;
            }
            // A leading "m" has no point to be relative to and counts as absolute: "m 10 20"
            // starts at (10, 20).
            if (relative && prevElement != SVG_PATH_ELE_NONE)
                p += currentPoint;
            if (!finite(p))
                return false;
            scratch.setPoint(SVG_PATH_ELE_M, p);
            append(scratch);
            currentPoint = p;
            // Remembers where the subpath begins, so that Z can return to it. The lines added
            // below do not move it.
            subpathStartIndex = elements.size() - 1;
            // Further pairs after a move are lines, relative if the move was: "m 10 10 5 0 0 5"
            // gives a move to (10, 10) and lines to (15, 10) and (15, 15).
            while (tokens.nextIsNumber()) {
                if (!pointFrom(&p)) {
                    if (!relative)
                        qDebug() << "Cannot get next path element M value A next.";
                    else
                        qDebug() << "Cannot get next path element M prevElement Other NONE next.";
                    return false;
                }
                if (relative)
                    p += currentPoint;
                if (!finite(p))
                    return false;
                scratch.setPoint(SVG_PATH_ELE_L, p);
                append(scratch);
                currentPoint = p;
            }
            break;
        }
        case SVG_PATH_ELE_L:
            // Repeats for as long as numbers follow, so one letter can serve many lines. A letter
            // without numbers adds nothing and is no error.
            while (tokens.nextIsNumber()) {
                QPointF p;
                if (!pointFrom(&p)) {
                    qDebug();
                    return false;
                }
                if (relative)
                    p += currentPoint;
                if (!finite(p))
                    return false;
                scratch.setPoint(SVG_PATH_ELE_L, p);
                append(scratch);
                currentPoint = p;
            }
            break;
        case SVG_PATH_ELE_H:
        case SVG_PATH_ELE_V:
            while (tokens.nextIsNumber()) {
                qreal value = 0.0;
                if (!number(&value)) {
                    qDebug();
                    return false;
                }
                // Starts from the current point so that the other coordinate is kept: from (10,
                // 20), "h 5" gives (15, 20) and "V 5" gives (10, 5).
                QPointF p = currentPoint;
                if (type == SVG_PATH_ELE_H)
                    p.setX(relative ? currentPoint.x() + value : value);
                else
                    p.setY(relative ? currentPoint.y() + value : value);
                if (!finite(p))
                    return false;
                scratch.setPoint(type, p);
                append(scratch);
                currentPoint = p;
            }
            break;
        case SVG_PATH_ELE_Q:
        case SVG_PATH_ELE_T:
            while (tokens.nextIsNumber()) {
                QPointF control;
                QPointF end;
                if (type == SVG_PATH_ELE_Q) {
                    if (!pointFrom(&control) || !pointFrom(&end)) {
                        qDebug();
                        return false;
                    }
                    if (relative)
                        control += currentPoint;
                } else {
                    // Tested again for every group, because append has just changed prevElement:
                    // in a run of T values each one mirrors the control point of the one before.
                    const bool smooth =
                        prevElement == SVG_PATH_ELE_Q || prevElement == SVG_PATH_ELE_T;
                    // Mirrors the last control point through the current point: with (10, 0)
                    // current and (5, 5) last, the new one is (15, -5). Without a preceding
                    // quadratic it falls on the current point. The result is already absolute, so
                    // no relative offset is added.
                    control = smooth ? 2 * currentPoint - lastControlPoint : currentPoint;
                    if (!pointFrom(&end)) {
                        qDebug();
                        return false;
                    }
                }
                if (relative)
                    end += currentPoint;
                if (!finite(control) || !finite(end))
                    return false;
                scratch.setQuadratic(type, currentPoint, control, end);
                append(scratch);
                // Moved only after the element is stored: until then it is both the start of the
                // curve and the base for all its relative points.
                currentPoint = end;
                lastControlPoint = control;
            }
            break;
        case SVG_PATH_ELE_C:
        case SVG_PATH_ELE_S:
            while (tokens.nextIsNumber()) {
                QPointF control1;
                QPointF control2;
                QPointF end;
                if (type == SVG_PATH_ELE_C) {
                    if (!pointFrom(&control1) || !pointFrom(&control2) || !pointFrom(&end)) {
                        qDebug();
                        return false;
                    }
                    if (relative)
                        control1 += currentPoint;
                } else {
                    // Only a cubic counts here. After Q or T the stored control point belongs to a
                    // quadratic and is not mirrored.
                    const bool smooth =
                        prevElement == SVG_PATH_ELE_C || prevElement == SVG_PATH_ELE_S;
                    control1 = smooth ? 2 * currentPoint - lastControlPoint : currentPoint;
                    if (!pointFrom(&control2) || !pointFrom(&end)) {
                        qDebug();
                        return false;
                    }
                }
                // Both points are relative to the start of the segment, not to each other.
                // control1 was dealt with above, since for S it is already absolute.
                if (relative) {
                    control2 += currentPoint;
                    end += currentPoint;
                }
                if (!finite(control1) || !finite(control2) || !finite(end))
                    return false;
                scratch.setBezier(type, currentPoint, control1, control2, end);
                append(scratch);
                currentPoint = end;
                // The second control point is the one next to the end, so it sets the direction in
                // which a following S continues.
                lastControlPoint = control2;
            }
            break;
        case SVG_PATH_ELE_A:
            while (tokens.nextIsNumber()) {
                qreal rx = 0.0;
                qreal ry = 0.0;
                qreal rotation = 0.0;
                bool largeArc = false;
                bool sweep = false;
                QPointF end;
                // The order of the calls is the order of the seven values in the text. The
                // rotation is in degrees and so skips the unit conversion. Flags have their own
                // reader because the SVG grammar lets them touch the next value, as in "0110" for
                // 0, 1 and 10.
                if (!number(&rx) || !number(&ry)
                    || !tokens.takeNumber(&rotation, unit, dpi, false)
                    || !tokens.takeFlag(&largeArc) || !tokens.takeFlag(&sweep)
                    || !pointFrom(&end)) {
                    qDebug();
                    return false;
                }
                if (relative)
                    end += currentPoint;
                if (!finite(end))
                    return false;
                // Exactly equal: QPointF's operator== is fuzzy.
                if (end.x() == currentPoint.x() && end.y() == currentPoint.y())
                    continue;
                // SVG treats an arc with a zero radius as a straight line. It is stored as kind L,
                // so prevElement becomes L as well.
                if (rx == 0.0 || ry == 0.0) {
                    scratch.setPoint(SVG_PATH_ELE_L, end);
                    append(scratch);
                    currentPoint = end;
                    continue;
                }
                // The sign of a radius is dropped, as SVG asks. The current point advances only
                // with an appended arc, so the next segment starts where the last stored one
                // ended.
                if (scratch.setArc(SVG_PATH_ELE_A, currentPoint, end,
                                   QPointF(std::fabs(rx), std::fabs(ry)), rotation, largeArc,
                                   sweep)) {
                    append(scratch);
                    currentPoint = end;
                }
            }
            break;
        case SVG_PATH_ELE_Z:
            // With an empty list there is no start point to look up, and the command is passed
            // over.
            if (!elements.isEmpty()) {
                const QPointF p = elements.at(subpathStartIndex).getPoint();
                scratch.setPoint(SVG_PATH_ELE_Z, p);
                append(scratch);
                // Closing moves the pen back to the start of the subpath: in "M 10 10 L 20 10 Z l
                // 5 0" the last line runs from (10, 10) to (15, 10).
                currentPoint = p;
            }
            break;
        default:
            break;
        }
    }
    // True means that the whole text was read, not that there is geometry: "L L L" gets here with
    // an empty list.
    return true;
}
