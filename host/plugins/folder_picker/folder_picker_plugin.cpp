#include "folder_picker_plugin.h"
#include <engine/plugin_base.h>
#include <QCoro/QCoroSignal>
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
        // Window-modal and asynchronous: the event loop keeps running while it is open.
        QPointer<QFileDialog> dialog = new QFileDialog(registrar()->window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setWindowTitle(args.value(QStringLiteral("title")).toString());
        const QString confirm = args.value(QStringLiteral("confirmButtonText")).toString();
        if (!confirm.isEmpty())
            dialog->setLabelText(QFileDialog::Accept, confirm);
        const QString initial = args.value(QStringLiteral("initialDirectory")).toString();
        if (!initial.isEmpty())
            dialog->setDirectory(initial);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QDialog::finished);
        if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            co_return QVariant();
        co_return dialog->selectedFiles().constFirst();
    }
};
} // namespace

void RegisterFolderPickerPlugin(engine::PluginRegistrar *registrar) { new FolderPickerPlugin(registrar); }
