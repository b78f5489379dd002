/*
 * Writes the sample files for the parameter-panel tests, loads items from them, and reads or edits
 * panel cells. writeFiles() has to run before loadItem(), which looks for its file in the same
 * folder. The cell helpers go through the panel's table and work on the real cell widgets.
 */
#include "support/paramPanelFixture.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace ParamPanelFixture {

bool writeFiles(const QTemporaryDir &dir)
{
    QFile svg(dir.filePath(QStringLiteral("colours.svg")));
    if (!svg.open(QIODevice::WriteOnly))
        return false;
    // 60 units span 60 mm, so one unit is a millimetre, and the 18 mm squares stand 2 mm apart.
    svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60mm\" height=\"20mm\" viewBox=\"0 0 60 20\">"
              "<rect x=\"0\" y=\"0\" width=\"18\" height=\"18\" fill=\"none\" stroke=\"#ff0000\"/>"
              "<rect x=\"20\" y=\"0\" width=\"18\" height=\"18\" fill=\"none\" stroke=\"#00ff00\"/>"
              "<rect x=\"40\" y=\"0\" width=\"18\" height=\"18\" fill=\"none\" stroke=\"#0000ff\"/>"
              "</svg>");
    svg.close();
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image.save(dir.filePath(QStringLiteral("photo.png")));
}

std::unique_ptr<ItemInfo> loadItem(const QTemporaryDir &dir, const QString &fileName, const ParamData &row)
{
    auto item = std::make_unique<ItemInfo>();
    if (item->setup(dir.filePath(fileName), row) != LOAD_STATE_SUCCESS)
        return nullptr;
    return item;
}

CustomTableWidget *table(ParamWidget &panel)
{
    return panel.table();
}

QString swatchColor(ParamWidget &panel, int row)
{
    const QString sheet = table(panel)->cellWidget(row, ColorColumn)->styleSheet();
    // The pattern is tied to the end of the style sheet and takes lower-case digits only; without
    // a match the result is an empty string. The row must already have its colour cell.
    return QRegularExpression(QStringLiteral("background-color:(#[0-9a-f]{6})$")).match(sheet).captured(1);
}

void clearCell(QWidget *edit)
{
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
}

} // namespace ParamPanelFixture
