#pragma once
// The program's English texts, read from the bundle in the source tree, to find what it shows.
#include <QJsonObject>
#include <QString>

const QJsonObject &englishBundle();
// The text of a dotted key (the key itself where the bundle lacks it), with one parameter filled in.
QString englishText(const QString &key, const QString &param = {}, const QString &value = {});
