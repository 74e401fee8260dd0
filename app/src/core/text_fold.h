#pragma once
#include <QString>

namespace qm::text {

// The form in which a search compares user text with names: lower case, with the dotted
// and dotless i of Turkish (I, ı, İ, i) all read as "i", in whatever language the program
// or the system speaks. A plain toLower() keeps "ı" apart from "i" and turns "İ" into "i"
// and a combining dot, so "izmir" would not find "İzmir", nor "ışık" find "Işık".
QString searchFold(const QString &text);

} // namespace qm::text
