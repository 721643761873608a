/*
 * Fills an "about" dialog with the version, the build date and the service address, and reports
 * whether an update is available. The address is shown as a link, with a small grey line under it
 * naming the setting it came from. `checkForUpdates` shows a "checking" text and asks `Velmora`
 * for the version. The answer arrives later through `Velmora::updateAvailable`, which the
 * constructor connects to `updateAvailable`.
 */
#include "dialogs/AboutForm.h"

#include "client/UpdateInfo.h"
#include "client/Velmora.h"
#include "common/BuildInfo.h"
#include "common/ServiceAddress.h"
#include "dialogs/AbstractVelmoraForm.h"
#include "ui_AboutForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>

namespace {

/// Which setting named the service, in the user's words: an admin who
/// pointed the team at their service sees whether it took.
QString addressOrigin(const ServiceAddress::Setting &address)
{
    // Both file sources show the file's path with the platform's separators. `BuildDefault` leaves
    // the switch and gets the default wording below.
    switch (address.source) {
    case ServiceAddress::Source::Environment:
        return QStringLiteral("адрес из переменной VELMORA_SERVICE_URL");
    case ServiceAddress::Source::UserFile:
    case ServiceAddress::Source::SystemFile:
        return QStringLiteral("адрес из ") + QDir::toNativeSeparators(address.file);
    case ServiceAddress::Source::BuildDefault:
        break;
    }
    return QStringLiteral("адрес по умолчанию");
}

} // namespace

AboutForm::AboutForm(Velmora *velmora, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::AboutForm>())
    , m_velmora(velmora)
{
    // Called before `setupUi` so that the labels it makes take the 11 px font.
    useFixedFont(this, 11);
    m_ui->setupUi(this);
    m_ui->lbVersion->setText(QStringLiteral("Версия: ") + QCoreApplication::applicationVersion());
    m_ui->lbBuildDate->setText(QStringLiteral("Дата сборки: ") + BuildInfo::date() + QStringLiteral(", ") +
                               BuildInfo::time());
    const ServiceAddress::Setting address = ServiceAddress::url();
    // The address is used twice in rich text, as the link target and as its shown text. Escaping
    // keeps a quote or ampersand in it from breaking the markup.
    const QString url = address.value.toHtmlEscaped();
    // A long home folder's path loses its middle, never the file's name.
    QFont small = m_ui->lbUrl->font();
    // The elision is measured with the same 10 px size that the grey span below is drawn in.
    small.setPixelSize(10);
    const QString origin =
        QFontMetrics(small).elidedText(addressOrigin(address), Qt::ElideMiddle, m_ui->lbUrl->width() - 8);
    // The tooltip carries the full wording, path included, even when the line below is shortened.
    m_ui->lbUrl->setToolTip(addressOrigin(address));
    m_ui->lbUrl->setText(QStringLiteral("<a href=\"") + url +
                         QStringLiteral("\"><span style=\"font-size:13px; text-decoration: underline; "
                                        "color:#0000ff;\">") +
                         url + QStringLiteral("</span></a><br><span style=\"font-size:10px; color:#808080;\">") +
                         origin.toHtmlEscaped() + QStringLiteral("</span>"));
    connect(m_velmora, &Velmora::updateAvailable, this, &AboutForm::updateAvailable);
}

AboutForm::~AboutForm() = default;

void AboutForm::checkForUpdates()
{
    m_ui->lbUpdateInfo->setText(QStringLiteral("Проверка обновления..."));
    // The result is not returned here: it comes back through `updateAvailable`.
    m_velmora->requestVersion();
}

void AboutForm::updateAvailable(bool isAvailable)
{
    // The offered version is read from the `UpdateInfo` singleton, not from the signal.
    m_ui->lbUpdateInfo->setText(isAvailable ? QStringLiteral("Доступно обновление ") + UpdateInfo::instance()->version()
                                            : QStringLiteral("Установлена последняя версия"));
}
