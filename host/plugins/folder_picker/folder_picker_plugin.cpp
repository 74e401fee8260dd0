#include "folder_picker_plugin.h"
#include <engine/plugin_base.h>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QPointer>

namespace {
class FolderPickerPlugin final : public engine::PluginBase {
public:
    explicit FolderPickerPlugin(engine::PluginRegistrar *r) : PluginBase(r, QStringLiteral("quillmor/folder_picker")) {}

protected:
    QCoro::Task<QVariant> handle(QString method, QVariantMap args) override
    {
        if (method != QLatin1String("pickFolder"))
            unknownMethod(method);
        // Window-modal and asynchronous: the event loop keeps running while it is open. The
        // dialog is deleted only once its answer is read: one that deleted itself on closing
        // would be gone when the wait below resumes. The window owns it should it close first.
        QPointer<QFileDialog> dialog = new QFileDialog(registrar()->window());
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setWindowTitle(args.value(QStringLiteral("title")).toString());
        const QString confirm = args.value(QStringLiteral("confirmButtonText")).toString();
        if (!confirm.isEmpty())
            dialog->setLabelText(QFileDialog::Accept, confirm);
        // Without a start folder, or with one that is gone, the home folder: never the
        // folder the program happened to be started in.
        const QString initial = args.value(QStringLiteral("initialDirectory")).toString();
        dialog->setDirectory(!initial.isEmpty() && QDir(initial).exists() ? initial : QDir::homePath());
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QDialog::finished);
        if (!dialog)
            co_return QVariant();
        const QStringList chosen = dialog->selectedFiles();
        dialog->deleteLater();
        if (result != QDialog::Accepted || chosen.isEmpty())
            co_return QVariant();
        co_return QDir::cleanPath(chosen.constFirst());
    }
};
} // namespace

void RegisterFolderPickerPlugin(engine::PluginRegistrar *registrar) { new FolderPickerPlugin(registrar); }
