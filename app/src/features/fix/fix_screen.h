#pragma once
#include "core/api/cancel_handle.h"
#include "core/api/providers.h"
#include "desktop/project_fix.h"
#include "features/shared/cell_body.h"
#include "features/shared/linked_folder.h"
#include "ui/layout/app_screen.h"
#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

namespace qm::ui {
class AppButton;
}
namespace qm::ui {
class Slot;
}

namespace qm {

namespace fix {
class DiffCard;
class PushBox;
} // namespace fix

// Fixes one audit issue with the local agent: a code run inside the site's linked git
// working tree, whose change is reviewed here and committed (and pushed) or thrown away,
// or a tools run with the service's tools only. The page owns its agent run: leaving the
// page ends that run and no other.
class FixScreen : public ui::AppScreen {
    Q_OBJECT
public:
    enum class Phase { setup, running, review, done };

    FixScreen(QString id, QString code, QWidget *parent = nullptr);
    ~FixScreen() override;

    Phase phase() const { return m_phase; }
    const std::optional<QString> &folder() const { return m_linked->folder(); }
    const std::optional<GitState> &gitState() const { return m_linked->gitState(); }
    std::optional<bool> agentAvailable() const { return m_available; }
    const QStringList &steps() const { return m_steps; }
    const QString &answer() const { return m_answer; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<FileDiff> &diff() const { return m_diff; }
    bool push() const { return m_push; }
    bool applying() const { return m_applying; }
    // The git line as shown ("" while inspecting or without a folder).
    QString gitLine() const;

    // The controls as shown now; null when the page does not show them.
    ui::AppButton *startCodeButton() const { return m_startCode; }
    ui::AppButton *startToolsButton() const { return m_startTools; }
    ui::AppButton *stopButton() const { return m_stop; }
    ui::AppButton *applyButton() const { return m_apply; }
    ui::AppButton *discardButton() const { return m_discard; }
    ui::AppButton *againButton() const { return m_again; }
    fix::PushBox *pushBox() const;
    QList<fix::DiffCard *> diffCards() const;

    // Inspects the linked folder again.
    QCoro::Task<> check() { return m_linked->check(); }
    QCoro::Task<> pick() { return m_linked->pick(); }
    QCoro::Task<> unlink() { return m_linked->unlink(); }
    // Starts a run: in the linked folder (code run) or with the service's tools only.
    QCoro::Task<> start(bool codeRun);
    // Ends this page's run; it then reports the agent's end without a result.
    void stop();
    QCoro::Task<> apply();
    QCoro::Task<> discard();
    void setPush(bool push);
    // Back to the setup after a finished run.
    void again();

Q_SIGNALS:
    // After every change of what the page shows.
    void shown();

private:
    std::optional<providers::Map> issue() const;
    std::optional<providers::Map> site() const;
    void onEvent(const QJsonObject &event);
    void setDiff(QList<FileDiff> diff);
    void render();
    QWidget *issueCard(const providers::Map &issue);
    QWidget *setupCard();
    QWidget *runCard();
    QWidget *reviewActions();

    QString m_id;
    QString m_code;
    screens::LinkedFolder *m_linked;
    std::optional<bool> m_available;
    Phase m_phase = Phase::setup;
    QStringList m_steps;
    QString m_answer;
    std::optional<QString> m_error;
    QList<FileDiff> m_diff;
    bool m_push = true;
    bool m_applying = false;
    // The last run's change went to review: once applied or discarded, "no changes" would
    // be untrue.
    bool m_reviewed = false;
    // Between a code run's click and its start, while the tree is inspected once more.
    bool m_starting = false;
    // The page's own run, ended through it when the page goes.
    std::optional<CancelHandle> m_run;

    screens::CellBody<providers::Map> *m_issueBody;
    ui::Slot *m_missing;
    ui::Slot *m_setup;
    ui::Slot *m_running;
    ui::Slot *m_review;
    ui::Slot *m_actions;
    ui::Slot *m_againSlot;
    QPointer<ui::AppButton> m_startCode;
    QPointer<ui::AppButton> m_startTools;
    QPointer<ui::AppButton> m_stop;
    QPointer<ui::AppButton> m_apply;
    QPointer<ui::AppButton> m_discard;
    QPointer<ui::AppButton> m_again;
    QPointer<fix::PushBox> m_pushBox;
};

} // namespace qm
