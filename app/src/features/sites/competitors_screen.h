#pragma once
#include "core/api/providers.h"
#include "ui/layout/app_screen.h"
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>

namespace qm {

namespace ui {
class LazyList;
class Slot;
class TextController;
} // namespace ui
namespace screens {
template <class T>
class CellBody;
class WideWatch;
} // namespace screens

namespace competitors_screen {
// The screen's own cells, one entry per site: loaded on each visit and dropped when the
// screen closes; neither bound to the session nor rebuilt on an organisation switch.
extern const state::Family<QString, providers::Maps> competitorsProvider;  // GET sites/{id}/competitors
extern const state::Family<QString, providers::Maps> gapProvider;          // GET sites/{id}/competitors/gap?limit=100
extern const state::Family<QString, providers::Map> keywordSourceProvider; // "dataSource" of GET sites/{id}/keywords

// The content idea's title: the first character in upper case, the rest as typed.
QString ideaTitle(const QString &keyword);
} // namespace competitors_screen

// The competitors a site is compared with, an add field for writers, and the keyword gap,
// whose keywords become content ideas or writing requests to the assistant.
class CompetitorsScreen : public ui::AppScreen {
    Q_OBJECT
public:
    CompetitorsScreen(QString id, QString domain, QWidget *parent = nullptr);

    ui::TextController *domainInput() const { return m_input; }

    QCoro::Task<> addCompetitor();
    QCoro::Task<> idea(QString keyword);
    void write(const QString &keyword);

private:
    QWidget *buildList(const providers::Maps &competitors);
    QWidget *buildGap(const providers::Maps &gap);
    QWidget *gapCard(const providers::Maps &gap);

    QString m_id;
    QString m_domain;
    ui::TextController *m_input;
    QSet<QString> m_ideas;
    bool m_canWrite = false;
    ui::Slot *m_banner;
    screens::CellBody<providers::Maps> *m_list;
    QPointer<ui::LazyList> m_rows;
    screens::CellBody<providers::Maps> *m_gap;
    screens::WideWatch *m_wide;
};

} // namespace qm
