#include "svgFixture.h"

#include "transfer/svgParser.h"

#include <QFile>
#include <QTemporaryDir>

QByteArray SvgFixture::document(const QString &body, const QString &rootAttributes,
                                const QString &prolog)
{
    return (prolog
            + QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                             "xmlns:xlink=\"http://www.w3.org/1999/xlink\" ")
            + rootAttributes + QStringLiteral(">") + body + QStringLiteral("</svg>"))
        .toUtf8();
}

bool SvgFixture::load(SvgParser *parser, const QTemporaryDir &dir, const QByteArray &text,
                      const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text);
    file.close();
    return parser->loadFile(path);
}
