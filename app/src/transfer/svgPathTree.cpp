#include "transfer/svgPath.h"

#include "common/sysParam.h"
#include "transfer/numberText.h"
#include "transfer/svgParser.h"

namespace {

// One open level of a parseUse pass, left when the call returns.
class UseLevel
{
public:
    explicit UseLevel(SvgParser *parser) : parser(parser), entered(parser->enterUseLevel()) {}
    ~UseLevel()
    {
        if (entered)
            parser->leaveUseLevel();
    }
    UseLevel(const UseLevel &) = delete;
    UseLevel &operator=(const UseLevel &) = delete;

    SvgParser *const parser;
    const bool entered;
};

} // namespace

QString SvgPath::id() const
{
    return node.attribute(QStringLiteral("id"));
}

QString SvgPath::referenceId() const
{
    return node.attribute(QStringLiteral("href")).remove(QLatin1Char('#'));
}

SvgPath SvgPath::getPathById(QString id) const
{
    const SvgPath *found = findById(id);
    return found ? *found : SvgPath();
}

const SvgPath *SvgPath::findById(const QString &id) const
{
    // An element without an id never resolves a reference, not even an
    // empty one.
    const QString ownId = this->id();
    if (!ownId.isEmpty() && ownId == id)
        return this;
    for (const SvgPath &child : children) {
        if (const SvgPath *found = child.findById(id))
            return found;
    }
    return nullptr;
}

QList<SvgPath> SvgPath::parseUse(SvgParser *parser) const
{
    QList<SvgPath> result;
    parseUse(parser, &result);
    return result;
}

void SvgPath::parseUse(SvgParser *parser, QList<SvgPath> *out) const
{
    QStringList expanding;
    parseUse(parser, &expanding, out);
}

// Results are appended to one list all the way down: a list returned per
// level would copy every path once more at each level.
void SvgPath::parseUse(SvgParser *parser, QStringList *expanding, QList<SvgPath> *out) const
{
    // Inside a use expansion every path taken from a definition counts
    // against the parser's cap, so that nested references cannot multiply
    // the work without bound. Passing copies on to the enclosing use costs
    // nothing more: the nesting depth is bounded.
    const bool insideUse = !expanding->isEmpty();
    const UseLevel level(parser);
    if (!level.entered)
        return;

    if (!children.isEmpty()) {
        for (const SvgPath &child : children)
            child.parseUse(parser, expanding, out);
        return;
    }
    if (node.tagName() != QLatin1String("use")) {
        if (!insideUse || parser->takeUseCopy(elements.size()))
            out->append(*this);
        return;
    }

    const QString reference = referenceId();
    // A reference to an element that is being expanded around this one would
    // never end.
    if (expanding->contains(reference) || expanding->size() >= SvgParser::MaxUseDepth)
        return;
    const SvgPath found = parser->getPathById(reference);
    if (found.id().isEmpty())
        return;
    if (!parser->takeUseCopy())
        return;

    QList<SvgPath> candidates;
    if (!found.isEmpty() && parser->takeUseCopy(found.elements.size()))
        candidates.append(found);
    expanding->append(reference);
    for (const SvgPath &child : found.children)
        child.parseUse(parser, expanding, &candidates);
    expanding->removeLast();

    const auto useNumber = [this](const char *name, double absent) {
        if (!node.hasAttribute(QLatin1String(name)))
            return absent;
        return NumberText::toDouble(node.attribute(QLatin1String(name)));
    };
    const double x = useNumber("x", 0.0);
    const double y = useNumber("y", 0.0);
    const double useWidth = useNumber("width", 1.0);
    const double useHeight = useNumber("height", 1.0);

    for (SvgPath &copy : candidates) {
        if (copy.isEmpty())
            continue;
        copy.comm.display = comm.display;
        if (useWidth > 0 && useHeight > 0)
            copy.applyViewPos(x, y);
        out->append(copy);
    }
}

bool SvgPath::applyViewPos(double x, double y)
{
    ST_SVG_BBOX box;
    if (!getBBox(&box))
        return false;
    const QPointF origin(box.x1, box.y1);
    const QPointF offset(x, y);
    for (SvgPathEle &element : elements)
        element.applyViewBox(origin, offset, 1.0, 1.0);
    return true;
}

QList<SvgPath> SvgPath::getDisplayPaths() const
{
    const SysParam *settings = SysParam::getInstance();
    QList<SvgPath> out;
    collectDisplayPaths(&out, settings->getEffectiveStrokeWid(), settings->getStrokeWidth());
    return out;
}

void SvgPath::collectDisplayPaths(QList<SvgPath> *out, bool fixedWidth,
                                  double fixedWidthValue) const
{
    for (const SvgPath &child : children)
        child.collectDisplayPaths(out, fixedWidth, fixedWidthValue);
    if (!comm.display)
        return;
    SvgPath copy(*this);
    if (fixedWidth)
        copy.comm.strokeWidth = fixedWidthValue;
    out->append(copy);
}

bool SvgPath::hasEffectiveStrokeColor() const
{
    return comm.stroke.isEffectiveColor() && node.tagName() != QLatin1String("use");
}

bool SvgPath::hasEffectiveFillColor() const
{
    return comm.fill.isEffectiveColor() && node.tagName() != QLatin1String("use")
        && SysParam::getInstance()->getEffectiveFill();
}
