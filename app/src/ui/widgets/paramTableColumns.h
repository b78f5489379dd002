#pragma once

class QTableWidget;

// Sizes the columns of a parameter table to what they show in the fonts in
// use: the colour and passes columns are fixed at their header text and
// cells; the use-type, speed and power columns share the rest, and the table
// never gets narrower than three times the widest of their cells. Their
// headers wrap at blanks when the room is short, and the header grows by the
// lines that takes. Call it once the table has its rows.
void fitParamColumns(QTableWidget *table);
