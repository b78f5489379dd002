#pragma once

class QHeaderView;
class QLineEdit;

// Whether the text of a horizontal header section is shown whole: every word
// fits the section's width beside its margins, and the text, wrapped at its
// blanks, fits the header's height.
bool headerTextShownWhole(const QHeaderView *header, int section);

// Whether a line edit shows its text whole (it keeps two pixels free on either
// side of the text).
bool lineEditTextShownWhole(const QLineEdit *edit);
