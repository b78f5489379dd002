#include "ui/dialogs/aboutDialog.h"

#include "common/buildSettings.h"
#include "common/versionInfo.h"

#include "ui_VersionInfoDialog.h"

#include <QMessageBox>
#include <QUrl>

namespace {

// The host is a build setting, so the address is composed as a URL and escaped
// before it enters the rich text; the href is quoted with single quotes.
QString releaseNotesAnchor()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(BuildSettings::webSiteHost());
    url.setPath(QStringLiteral("/manual/vandro-desktop-releasenotes/"));
    const QString href = url.toString(QUrl::FullyEncoded).toHtmlEscaped().replace(QLatin1Char('\''),
                                                                                   QLatin1String("&#39;"));
    return QStringLiteral("<a href='") + href + QStringLiteral("'>release notes</a>");
}

void showPlainNotice(const QString &text)
{
    QMessageBox box;
    box.setText(text);
    box.exec();
}

} // namespace

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_VersionInfoDialog)
{
    ui->setupUi(this);
    connect(ui->CloseButton, SIGNAL(clicked()), this, SLOT(onCloseButtonPushed()));
    connect(ui->CheckForUpdates, SIGNAL(clicked()), this, SLOT(onUpdateCheckButtonPushed()));
    versionInfo = new VersionInfo();
    versionInfo->setParent(this);
    setCurrentVersionInfo();
}

AboutDialog::~AboutDialog()
{
    delete ui;
}

void AboutDialog::setCurrentVersionInfo()
{
    ui->currentVersionInfo->setText(QStringLiteral("version: ") + versionInfo->getCurrentVersionString());
}

void AboutDialog::onCloseButtonPushed()
{
    accept();
}

void AboutDialog::onUpdateCheckButtonPushed()
{
    // The fetch waits in a local event loop; a second click there would start
    // a nested check.
    ui->CheckForUpdates->setEnabled(false);
    const bool fetched = versionInfo->fetchLatestVersion();
    ui->CheckForUpdates->setEnabled(true);

    if (!fetched) {
        showPlainNotice(tr("There was an error checking for updates."));
        return;
    }
    if (versionInfo->isLatestVersion()) {
        showPlainNotice(tr("You have the latest version.\n"));
        return;
    }

    QMessageBox offer(this);
    offer.setWindowTitle(tr("SoftwareVersionUp"));
    offer.setTextFormat(Qt::RichText);
    offer.setText(tr("You can update to the latest version.\nAre you sure you want to exit the software?\n")
                  + releaseNotesAnchor());
    offer.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
    if (offer.exec() == QMessageBox::Yes)
        emit versionUp();
    accept();
}
