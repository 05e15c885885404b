/*
 * Finds a named bookmark in a document tree, reads the text between its ends and replaces that
 * text by one new run. findBookmark fills the BookmarkRange that rangeText and replaceRange work
 * on; its two nodes point into the live tree, so edits move the ends themselves. replaceRange
 * first checks that the ends can be joined, then brings both into paragraphs of one story, copies
 * the formatting, clears what lies between, merges paragraphs and lets the caller fill the run.
 * The walks step with nextInOrder to go into a node and with nextAfter to pass over all it holds.
 */
#include "formats/docx/BookmarkRange.h"

#include <QList>
#include <cstring>

namespace docx::detail {

namespace {

// The paragraph that holds node inside story; empty when node stands between paragraphs.
pugi::xml_node paragraphIn(const Wml &w, const pugi::xml_node &node, const pugi::xml_node &story)
{
    // The closest paragraph may lie outside the story: for a marker between two paragraphs of a
    // text box it is the paragraph the box hangs in. The isAncestor test turns that one down.
    const pugi::xml_node p = w.closest(node, "p");
    return p && isAncestor(story, p) ? p : pugi::xml_node();
}

bool isRun(const Wml &w, const pugi::xml_node &node) { return w.is(node, "r"); }

// The first paragraph at or after from, up to (not including) stop, in document order.
// Empty when a table comes first or there is none.
pugi::xml_node firstParagraphFrom(const Wml &w, pugi::xml_node from, const pugi::xml_node &stop)
{
    for (pugi::xml_node n = from; n && n != stop; n = nextInOrder(n)) {
        // Stopping here keeps the search from going down into a cell and returning a paragraph of
        // another story.
        if (w.is(n, "tbl"))
            return {};
        if (w.is(n, "p"))
            return n;
    }
    return {};
}

void moveToParagraphStart(const Wml &w, pugi::xml_node paragraph, const pugi::xml_node &node)
{
    // The paragraph properties have to stay the first child, so the node goes right behind them
    // when there are any.
    const pugi::xml_node pPr = w.child(paragraph, "pPr");
    if (pPr)
        paragraph.insert_move_after(node, pPr);
    else
        paragraph.prepend_move(node);
}

// The formatting the new text takes: the first run replaced, else the run before the
// bookmark in its paragraph, else the run after it, else the paragraph mark's.
void takeFormatting(const Wml &w, const BookmarkRange &range, const pugi::xml_node &first,
                    const pugi::xml_node &last, pugi::xml_document &out)
{
    const auto copyFrom = [&](const pugi::xml_node &run) {
        // A run without rPr leaves out empty and still ends the search, so the new run is then
        // plain too.
        const pugi::xml_node rPr = w.child(run, "rPr");
        if (rPr)
            out.append_copy(rPr);
        return true;
    };
    // A run inside a container such as a hyperlink is found as well, since the walk goes into
    // whatever is not a run.
    for (pugi::xml_node n = nextInOrder(range.start); n && n != range.end;)
        if (isRun(w, n))
            return void(copyFrom(n));
        else
            n = nextInOrder(n);
    pugi::xml_node before;
    // Each run met overwrites the last, which leaves the one nearest to the start. Runs are passed
    // over whole, so those of a text box inside a run do not count.
    for (pugi::xml_node n = first.first_child(); n && n != range.start;) {
        if (isRun(w, n)) {
            before = n;
            n = nextAfter(n);
        } else {
            n = nextInOrder(n);
        }
    }
    if (before)
        return void(copyFrom(before));
    const pugi::xml_node stop = nextAfter(last);
    for (pugi::xml_node n = nextInOrder(range.end); n && n != stop; n = nextInOrder(n))
        if (isRun(w, n))
            return void(copyFrom(n));
    // copyMarkFormatting puts its copy into a node it is given, so a scratch element stands in for
    // the run.
    pugi::xml_document mark;
    pugi::xml_node holder = mark.append_child("holder");
    copyMarkFormatting(w, first, holder);
    if (holder.first_child())
        out.append_copy(holder.first_child());
}

bool containsMarker(const Wml &w, const pugi::xml_node &node)
{
    return bool(node.find_node([&](const pugi::xml_node &n) { return w.isMarker(n); }));
}

} // namespace

Lookup findBookmark(const Wml &w, const pugi::xml_node &body, const QString &name, BookmarkRange *range,
                    QString *error)
{
    // The qualified names are built once, outside the predicate, which runs for each node visited.
    const std::string startName = w.name("bookmarkStart");
    const std::string nameAttribute = w.name("name");
    const pugi::xml_node start = body.find_node([&](const pugi::xml_node &n) {
        return std::strcmp(n.name(), startName.c_str()) == 0 &&
               QString::fromUtf8(n.attribute(nameAttribute.c_str()).value()).compare(name, Qt::CaseInsensitive) == 0;
    });
    if (!start)
        return Lookup::Missing;
    const QString id = w.value(start, "id");
    // Ends of other bookmarks nested in or overlapping this one are passed over, as their id
    // differs. range is written only on success.
    for (pugi::xml_node n = nextInOrder(start); n; n = nextInOrder(n)) {
        if (w.is(n, "bookmarkEnd") && w.value(n, "id") == id) {
            *range = {start, n};
            return Lookup::Found;
        }
    }
    *error = QStringLiteral("书签“%1”没有结束标记").arg(name);
    return Lookup::Broken;
}

QStringList bookmarkNames(const Wml &w, const pugi::xml_node &body)
{
    QStringList names;
    for (pugi::xml_node n = body.first_child(); n && isAncestor(body, n); n = nextInOrder(n))
        if (w.is(n, "bookmarkStart"))
            names << w.value(n, "name");
    return names;
}

pugi::xml_node storyOf(const Wml &w, const pugi::xml_node &node)
{
    // The nearest holder wins, so a node in a nested table belongs to the inner cell.
    for (pugi::xml_node n = node.parent(); n; n = n.parent())
        if (w.is(n, "tc") || w.is(n, "body") || w.is(n, "txbxContent"))
            return n;
    return {};
}

bool replaceRange(const Wml &w, const BookmarkRange &range, const std::function<void(pugi::xml_node run)> &fill,
                  QString *error)
{
    // Checks and plan first: nothing changes unless every check passes.
    const pugi::xml_node story = storyOf(w, range.start);
    if (!story || story != storyOf(w, range.end)) {
        *error = QStringLiteral("跨越了表格单元格");
        return false;
    }
    // Ends in the same story can still have a whole table between them.
    for (pugi::xml_node n = nextInOrder(range.start); n && n != range.end; n = nextInOrder(n)) {
        if (w.is(n, "tbl") || w.is(n, "tr") || w.is(n, "tc")) {
            *error = QStringLiteral("跨越了表格单元格");
            return false;
        }
    }
    pugi::xml_node first = paragraphIn(w, range.start, story);
    pugi::xml_node last = paragraphIn(w, range.end, story);
    bool collapsedBetweenParagraphs = false;
    if (!first) {
        // The search begins after the start and may return the very paragraph that holds the end.
        first = firstParagraphFrom(w, nextInOrder(range.start), range.end);
        if (!first) {
            // Both ends stand between paragraphs: the text goes to the start of the next one.
            first = firstParagraphFrom(w, nextAfter(range.end), nextAfter(story));
            collapsedBetweenParagraphs = true;
            // Reached with no paragraph when a table follows the bookmark or the story ends there.
            if (!first || !isAncestor(story, first)) {
                *error = QStringLiteral("不在段落中");
                return false;
            }
        }
    }
    if (!last && !collapsedBetweenParagraphs) {
        // Finds the last paragraph that closes before the end. With the start in P1 and the end
        // behind P2, last is first P1, then P2.
        for (pugi::xml_node n = first; n && n != range.end;) {
            if (w.is(n, "p") && !isAncestor(n, range.end)) {
                last = n;
                n = nextAfter(n);
            } else {
                n = nextInOrder(n);
            }
        }
    }
    if (collapsedBetweenParagraphs) {
        // Each move puts its node at the front, so the end goes first and the start then lands
        // before it.
        moveToParagraphStart(w, first, range.end);
        moveToParagraphStart(w, first, range.start);
        last = first;
    } else {
        if (!paragraphIn(w, range.start, story))
            moveToParagraphStart(w, first, range.start);
        if (!paragraphIn(w, range.end, story))
            last.append_move(range.end);
    }

    pugi::xml_document formatting;
    // Must run before anything is removed, as the run copied from is usually among those deleted
    // below; formatting keeps its own copy.
    takeFormatting(w, range, first, last, formatting);

    // Everything between the ends goes, except markers and properties; the elements that
    // hold the end or a marker are kept and emptied instead.
    QList<pugi::xml_node> doomed;
    // Nodes are only collected during the walk, since removing one would take away the place the
    // walk continues from.
    QList<pugi::xml_node> merged;
    for (pugi::xml_node n = nextInOrder(range.start); n && n != range.end;) {
        if (w.is(n, "p")) {
            // A paragraph that holds the end or a marker joins the first; any other goes.
            const bool keep = isAncestor(n, range.end) || containsMarker(w, n);
            (keep ? merged : doomed) << n;
            n = keep ? nextInOrder(n) : nextAfter(n);
        } else if (isRun(w, n)) {
            doomed << n;
            n = nextAfter(n);
        } else if (w.isMarker(n) || w.isProperties(n)) {
            // Skipped with their contents, so the run properties or marks inside are not taken for
            // content to delete.
            n = nextAfter(n);
        } else if (isAncestor(n, range.end) || containsMarker(w, n)) {
            // Going inside, rather than past, still clears the runs of a hyperlink that holds the
            // end.
            n = nextInOrder(n);
        } else {
            doomed << n;
            n = nextAfter(n);
        }
    }
    // With P1 [A start B], P2 [C] and P3 [D end E], this removes B, P2 and D. The loop below moves
    // the end and E into P1 and drops P3, leaving P1 [A start end E].
    for (pugi::xml_node &n : doomed)
        n.parent().remove_child(n);
    for (pugi::xml_node &p : merged) {
        for (pugi::xml_node c = p.first_child(); c;) {
            // Fetched before the move, after which c has the siblings of its new place.
            const pugi::xml_node next = c.next_sibling();
            // The joined paragraph keeps the properties of the first; those of the merged one go
            // with it.
            if (!w.is(c, "pPr"))
                first.append_move(c);
            c = next;
        }
        p.parent().remove_child(p);
    }

    pugi::xml_node run = range.start.parent().insert_child_after(w.name("r").c_str(), range.start);
    // The properties go in before fill adds content, because rPr has to be the first child of a
    // run.
    if (formatting.first_child())
        run.append_copy(formatting.first_child());
    fill(run);
    // Looks past rPr for what fill added. If there is nothing, the run is taken out again and the
    // bookmark stays, empty.
    const pugi::xml_node content = w.is(run.first_child(), "rPr") ? run.first_child().next_sibling() : run.first_child();
    if (!content)
        run.parent().remove_child(run);
    return true;
}

QString rangeText(const Wml &w, const BookmarkRange &range)
{
    const pugi::xml_node story = storyOf(w, range.start);
    // Tells whether the next paragraph met begins a new line. A start inside P1 gives "A", LF, "B"
    // for two paragraphs, and a start before P1 gives the same, without a leading LF.
    bool inParagraph = bool(paragraphIn(w, range.start, story));
    QString out;
    for (pugi::xml_node n = nextInOrder(range.start); n && n != range.end;) {
        if (w.is(n, "p")) {
            if (inParagraph)
                out += QLatin1Char('\n');
            inParagraph = true;
            n = nextInOrder(n);
        } else if (w.is(n, "r")) {
            collectText(w, n, out);
            n = nextAfter(n);
        } else if (w.is(n, "del") || w.isProperties(n)) {
            // Text under a deletion revision is not part of the result.
            n = nextAfter(n);
        } else {
            n = nextInOrder(n);
        }
    }
    return out;
}

void copyMarkFormatting(const Wml &w, const pugi::xml_node &paragraph, pugi::xml_node run)
{
    const pugi::xml_node mark = w.child(w.child(paragraph, "pPr"), "rPr");
    if (!mark)
        return;
    // The marks are stripped from the copy, so the paragraph's own properties stay as they are.
    pugi::xml_node rPr = run.prepend_copy(mark);
    // Revisions of the paragraph mark mean nothing on a run.
    for (const char *local : {"ins", "del", "moveFrom", "moveTo", "rPrChange"}) {
        pugi::xml_node c;
        while ((c = w.child(rPr, local)))
            rPr.remove_child(c);
    }
}

} // namespace docx::detail
