#pragma once
#include "core/api/providers.h"
#include "features/shared/cell_body.h"
#include "ui/layout/app_screen.h"

namespace qm {

// The ranking history of one tracked keyword: position (with its change over the period),
// volume and difficulty, the line of positions with its first and last dates, the URL
// that ranked last, AI-answer and intent badges, and the top results. Reads only.
class KeywordScreen : public ui::AppScreen {
    Q_OBJECT
public:
    KeywordScreen(QString id, QString kwId, QWidget *parent = nullptr);

private:
    QWidget *buildBody(const providers::Map &history);

    QString m_id;
    QString m_kwId;
};

} // namespace qm
