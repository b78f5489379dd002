/*
 * Works out how elements are painted: the root's style sheet becomes a table of class rules, and
 * each element's attributes, classes and style text are merged into the record it inherited.
 * parseStyle has to run before the tree walk, because an element's record starts as a copy of
 * common or of its parent's record and brings classStyles along. Lengths and transforms are
 * converted with the resolution and unit that parseRoot sets, so the root must be parsed before
 * either.
 */
#include "transfer/svgParser.h"

#include "transfer/numberText.h"

#include <QDebug>
#include <QDomAttr>
#include <QDomNode>
#include <QRegularExpression>

namespace {

QString removeBlanks(QString text)
{
    text.remove(QLatin1Char('\t'));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char(' '));
    return text;
}

// Sets colour from text only when the text is accepted; a refused text must
// leave the inherited colour in place.
bool setColorKeeping(SvgColor *color, const QString &text)
{
    SvgColor candidate;
    if (!candidate.setColor(text))
        return false;
    *color = candidate;
    return true;
}

} // namespace

// Converts a stroke width to pixels. Empty text counts as 1 pixel; on failure *pixels keeps its
// old value. With "2.5mm" the loop stops at index 4, two characters are cut and 2.5 is converted
// in the unit four after SVG_UNIT_PX.
bool SvgParser::readLength(const QString &text, double *pixels) const
{
    if (text.isEmpty()) {
        *pixels = 1.0;
        return true;
    }
    // Must stay in the order of EN_SVG_UNIT from SVG_UNIT_PX onwards, because the index is added
    // to that value.
    static const char *const suffixes[] = {"px", "pt", "pc", "cm", "mm", "in"};
    EN_SVG_UNIT lengthUnit = SVG_UNIT_NONE;
    QString number = text;
    for (int i = 0; i < 6; ++i) {
        if (text.endsWith(QLatin1String(suffixes[i]))) {
            lengthUnit = static_cast<EN_SVG_UNIT>(SVG_UNIT_PX + i);
            number.chop(2);
            break;
        }
    }
    bool ok = false;
    const double value = NumberText::toDouble(number, &ok);
    if (!ok)
        return false;
    *pixels = UnitTransfer::toSvgPixel(value, lengthUnit, resolution);
    return true;
}

// A style element directly under the root ends the search and wins over one met in an earlier
// defs; without it, the last style found inside a defs counts. A drawing without a sheet is no
// failure.
bool SvgParser::parseStyle(const QDomElement &root)
{
    renewContentStamp();
    QDomNode sheet;
    for (QDomElement child = root.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("style")) {
            sheet = child.firstChild();
            break;
        }
        if (child.tagName() == QLatin1String("defs")) {
            for (QDomElement inner = child.firstChildElement(); !inner.isNull();
                 inner = inner.nextSiblingElement()) {
                if (inner.tagName() == QLatin1String("style"))
                    sheet = inner.firstChild();
            }
        }
    }
    if (sheet.isNull())
        return true;

    // Rule by rule: "}" ends a rule and its first "{" splits the selector
    // from the body, so that an empty body cannot shift the later rules.
    const QStringList rules = sheet.nodeValue().split(QLatin1Char('}'));
    for (const QString &rule : rules) {
        const int open = rule.indexOf(QLatin1Char('{'));
        // In ".a{fill:red}.b{}" the empty rest after the last "}" is skipped here.
        if (open < 0)
            continue;
        QString selector = removeBlanks(rule.left(open));
        // Class attributes name classes without the dot, so the key must lose it for the look-up
        // in getAttribute to match.
        selector.remove(QLatin1Char('.'));
        const QString body = removeBlanks(rule.mid(open + 1));
        common.classStyles.insert(selector, body);
    }
    return true;
}

bool SvgParser::getAttribute(const QDomElement &element, ST_SVG_ELE_COM *record)
{
    renewContentStamp();
    // CSS order: inherited values, then presentation attributes, then class
    // rules, then the style attribute. A value that cannot be read is
    // skipped and the inherited one stays.
    // One look-up per name: a drawing has tens of thousands of elements.
    QString value;
    QDomElement handle(element);
    // Leaves the trimmed text in value, which all look-ups share, so it must be used before the
    // next call. An absent attribute leaves the previous text there.
    const auto present = [&handle, &value](const char *name) {
        const QDomAttr node = handle.attributeNode(QLatin1String(name));
        if (node.isNull())
            return false;
        value = node.value().trimmed();
        return true;
    };

    if (present("fill") && !setColorKeeping(&record->fill, value))
        qDebug() << QStringLiteral("Failed to set fill color.");
    if (present("stroke") && !setColorKeeping(&record->stroke, value))
        qDebug() << QStringLiteral("Failed to set stroke color.");
    if (present("stroke-width")) {
        double strokeWidth = 0.0;
        if (readLength(value, &strokeWidth))
            record->strokeWidth = strokeWidth;
        else
            qDebug() << QStringLiteral("Failed to set stroke width.");
    }
    if (present("stroke-dasharray"))
        record->dashArray = value;
    if (present("display"))
        record->display = value != QLatin1String("none");

    if (present("class")) {
        QString collected;
        int start = 0;
        // Runs one step past the end to close the last name; the size test must come first, as
        // at(size) is out of range. "a b" is cut at 1 and at 3.
        for (int i = 0; i <= value.size(); ++i) {
            const bool separator = i == value.size() || value.at(i) == QLatin1Char(',')
                || value.at(i) == QLatin1Char('.') || value.at(i) == QLatin1Char(' ');
            if (!separator)
                continue;
            if (i > start) {
                const auto rule = record->classStyles.constFind(value.mid(start, i - start));
                if (rule != record->classStyles.constEnd())
                    collected += rule.value() + QLatin1Char(';');
            }
            start = i + 1;
        }
        // Bodies are joined in the order the classes are named, so a later class overrides an
        // earlier one; the ";" keeps neighbouring bodies apart.
        applyStyle(collected, record);
    }
    if (present("style"))
        applyStyle(value, record);

    if (present("transform"))
        record->transform.setTransform(value, unit, resolution);
    return true;
}

// Writes the declarations it knows into *record in turn, so the last of two with the same name
// wins. The result is false when a colour or stroke width was refused; getAttribute does not use
// it.
bool SvgParser::applyStyle(const QString &declarations, ST_SVG_ELE_COM *record)
{
    renewContentStamp();
    bool allRead = true;
    const QStringList pieces = declarations.split(QLatin1Char(';'));
    for (const QString &rawPiece : pieces) {
        const QString piece = rawPiece.trimmed();
        if (piece.isEmpty())
            continue;
        const QStringList parts = piece.split(QLatin1Char(':'));
        // A value with a colon of its own gives more than two parts and is passed over without
        // changing the result.
        if (parts.size() != 2)
            continue;
        const QString name = parts.at(0).trimmed();
        const QString value = parts.at(1).trimmed();
        // A declaration that cannot be read is dropped alone, as CSS does;
        // the declarations around it still apply.
        if (name == QLatin1String("fill")) {
            if (!setColorKeeping(&record->fill, value)) {
                qDebug() << QStringLiteral("Failed to set fill style color.");
                allRead = false;
            }
        } else if (name == QLatin1String("stroke")) {
            if (!setColorKeeping(&record->stroke, value)) {
                qDebug() << QStringLiteral("Failed to set stroke style color.");
                allRead = false;
            }
        } else if (name == QLatin1String("stroke-width")) {
            double strokeWidth = 0.0;
            if (readLength(value, &strokeWidth)) {
                record->strokeWidth = strokeWidth;
            } else {
                qDebug() << QStringLiteral("Failed to set stroke width.");
                allRead = false;
            }
        } else if (name == QLatin1String("stroke-dasharray")) {
            record->dashArray = value;
        } else if (name == QLatin1String("display")) {
            record->display = value != QLatin1String("none");
        }
    }
    return allRead;
}
