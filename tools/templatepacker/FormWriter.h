#pragma once
// Turns the compact description of a form into the WordprocessingML main part
// (word/document.xml), so that the template sources say what the form holds rather than
// repeat the markup of every cell. Styles, fonts and the rest of the package come from
// the package skeleton the form is packed with; the paragraph styles named here
// (Title, Heading1, Label, Field, TableHeader, TableText) must exist there.
//
// The description, one root element <form verticalMargin="twips"> (the page's top and bottom
// margins, 2 cm unless given), holding:
//   <title>text</title>                  the form's title
//   <p align="left|center|right">text</p> a paragraph (empty for a blank line)
//   <heading>text</heading>              a section heading, kept with what follows
//                                        (each of the three takes style="another style")
//   <pagebreak/>
//   <grid widths="twips ..." borders="all|none">   boxes of labels and values (labelStyle and
//                                        fieldStyle name other paragraph styles for them); a
//                                        box's rows keep together and with what follows them
//     <row height="twips" split="yes">   split="yes": a row for a long text, which may run
//                                        over pages; it starts right below the rows above it
//       <label>text</label>              a caption cell, shaded
//       <field bookmark="name"/>         an empty value cell holding the bookmark
//       <cell bookmark="name">text</cell> a value cell with text (the bookmark encloses it)
//     </row>                             a field or cell may hold <line align="..."
//                                        space="twips">text</line>: paragraphs after its
//                                        value, which the end of the value stays with
//   </grid>
//   <table bookmark="name" rows="n" split="yes">   a table to be filled with records: a header
//     <col width="twips">caption</col>   row of captions, n empty data rows, the bookmark in
//   </table>                             the first data cell; split="yes" lets a data row
//                                        run over a page break; height="twips" sets the
//                                        rows' least height, textStyle the data's style
// Cells take span="columns", rows="rows" (merged downwards; the cells below are left out of
// the rows that follow), align="left|center|right|distribute", valign="top|center|bottom" and
// border="bottom" (only a line below, for forms without boxes).
// Any element with variant="name" is kept only when that variant is written; every other
// element belongs to all variants.
//
// Every bookmark gets its own id; a bookmark without text is collapsed (its start and end
// next to each other), so that filling it leaves no placeholder behind.

#include <QByteArray>
#include <QString>

namespace templatepacker {

class FormWriter {
public:
    // Reads the description; false with errorString() when it is not a valid form.
    bool load(const QByteArray &description);
    // The main part for the variant ("" for elements without a variant only).
    // Empty with errorString() when the form is inconsistent (cells that do not fill
    // their grid, a bookmark named twice).
    QByteArray document(const QString &variant);

    QString errorString() const { return m_errorString; }

private:
    QByteArray m_description;
    QString m_errorString;
};

} // namespace templatepacker
