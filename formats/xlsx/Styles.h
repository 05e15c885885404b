#pragma once
// The workbook's cell formats (styles.xml). A cell names a format by its index in
// cellXfs; formats are derived from existing ones and an equal format is reused, so a
// workbook filled row by row does not grow a format per cell.

#include "formats/xlsx/CellAlignment.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <pugixml.hpp>
#include <optional>
#include <vector>

namespace xlsx {

// The built-in number format that shows a value as text ("@").
inline constexpr int kTextNumberFormat = 49;

class Styles {
public:
    // A minimal style sheet: one font, the two fills every reader expects, one border,
    // the Normal style and one cell format using it.
    Styles();

    bool load(const QByteArray &bytes, QString *error);

    int cellFormatCount() const;
    int numberFormatId(int xf) const;
    CellAlignment alignment(int xf) const;

    // xf with the text number format, or with the alignment's non-empty settings; the index
    // of an equal format when there is one, else of a new one. -1 when xf does not exist.
    int withTextFormat(int xf);
    int withAlignment(int xf, const CellAlignment &alignment);
    // xf with a thin line on each of its four sides.
    int withThinBorder(int xf);
    // xf with its font at another size in points; -1 when xf does not exist.
    int withFontSize(int xf, double points);

    // How a cell format sets its text: the size of its font in points and whether it wraps.
    struct TextSetting {
        double fontSize = 11;
        bool wrap = false;
    };
    TextSetting textSetting(int xf) const;
    // The size of the Normal style's font, whose digits are the unit of column widths.
    double normalFontSize() const;

    // The Normal style's alignment: set on the style itself and on every cell format that
    // uses the style without an alignment of its own, so that their cells follow it.
    void setNormalAlignment(const CellAlignment &alignment);
    CellAlignment normalAlignment() const;

    bool isChanged() const { return m_changed; }
    QByteArray bytes() const;

private:
    bool attach(QString *error);
    const std::vector<pugi::xml_node> &formats() const;
    pugi::xml_node cellFormat(int xf) const;
    int normalStyleIndex() const;
    template <typename Edit>
    int derive(int xf, Edit edit);
    static void applyAlignment(pugi::xml_node xf, const CellAlignment &alignment);
    double fontSizeOf(int fontId) const;
    int thinBorderId();
    int fontWithSize(int fontId, double points);

    pugi::xml_document m_doc;
    pugi::xml_node m_cellXfs;
    QHash<QByteArray, int> m_formatIndex; // a format's XML -> its index, built on first use
    QHash<int, int> m_textFormatOf;       // xf -> the same with "@", as derived so far
    QHash<int, int> m_borderedOf;         // xf -> the same boxed, as derived so far
    // Each format's text setting, read on first use; asked for every cell a row fit measures.
    mutable std::vector<std::optional<TextSetting>> m_textSettings;
    // The cellXfs elements in order, read on first use; asked for every cell written.
    mutable std::vector<pugi::xml_node> m_formats;
    bool m_changed = false;
};

} // namespace xlsx
