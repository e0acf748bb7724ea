/*
 * Writes a report as PDF in two passes. First a TPager lays out blocks, each a height in dots plus
 * a drawing function, and stores every page's functions bound to their top position; the blocks
 * are title, head, customer, the quantity table or flow pairs, chart panels and the records table.
 * Then one QPainter walks the pages, runs those functions and adds a rule, the foot text and the
 * page number. All sizes are 300-dpi dots converted from millimetres by Mm. The file goes through
 * QSaveFile, so the target changes only on commit; the result is a message text, empty on success.
 */
#include "report/report_pdf.h"
#include "common/messages.h"
#include "common/text_helpers.h"
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <functional>

namespace {
constexpr int kDpi = 300;
// There are 25.4 mm to the inch, so the 18 mm margin is 18 * 300 / 25.4, about 212.6 dots.
double Mm(double mm) { return mm * kDpi / 25.4; }

constexpr double kMargin = 18;   // mm on every side
constexpr double kFootSpace = 14; // mm kept free above the bottom margin's edge for the foot
const char kFamily[] = "DejaVu Sans";

QFont Font(double points, bool bold = false) {
  QFont font(kFamily);
  font.setPointSizeF(points);
  font.setBold(bold);
  // A spacing, however small, turns the ligatures off: "ff" stays two letters, so the text
  // copied out of the PDF (or searched in it) is the text written.
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
  return font;
}

using TDraw = std::function<void(QPainter &, double top)>;
// Height is the room in dots that the pager reserves. Draw receives the top the pager chose.
struct TBlock {
  double Height = 0;
  TDraw Draw;
};

// Places blocks top to bottom and starts a new page where one does not fit; a table row
// that starts a page brings its table's heading along.
class TPager {
public:
  // The first page is opened at once, so pages_.last() always exists.
  TPager(double top, double bottom) : top_(top), bottom_(bottom) { NewPage(); }

  void Add(const TBlock &block) {
    // The y_ > top_ test places a block taller than a page at the top of its page instead of
    // opening empty pages without end. The drawing function is copied together with its position.
    if (y_ + block.Height > bottom_ && y_ > top_) NewPage();
    const double at = y_;
    const TDraw draw = block.Draw;
    pages_.last().append([draw, at](QPainter &p) { draw(p, at); });
    y_ += block.Height;
  }
  void AddRow(const TBlock &row, const TBlock &heading) {
    // There is no y_ > top_ test here: any row that starts a new page gets the table heading drawn
    // first.
    if (y_ + row.Height > bottom_) {
      NewPage();
      Add(heading);
    }
    Add(row);
  }
  // Blocks that belong together (a title and its first rows) start on one page.
  void KeepTogether(double height) {
    // This only breaks the page. It reserves no room.
    if (y_ + height > bottom_ && y_ > top_) NewPage();
  }
  // A gap never moves y_ past the usable bottom. The next Add then decides whether a new page is
  // needed.
  void Space(double height) { y_ = std::min(y_ + height, bottom_); }
  void NewPage() {
    pages_.append(QList<std::function<void(QPainter &)>>());
    y_ = top_;
  }
  const QList<QList<std::function<void(QPainter &)>>> &Pages() const { return pages_; }

private:
  double top_, bottom_, y_ = 0;
  QList<QList<std::function<void(QPainter &)>>> pages_;
};

struct TGeometry {
  double Left = 0;
  double Width = 0;
};

TBlock TitleBlock(const TGeometry &g, const QString &text, double points, double heightMm) {
  return {Mm(heightMm), [g, text, points](QPainter &p, double top) {
            p.setFont(Font(points, true));
            // The text box is 10 mm for sizes above 12 pt and 6.5 mm otherwise, while the block
            // reserves heightMm. For example, the 16 pt main title sits in a 13 mm block.
            p.drawText(QRectF(g.Left, top, g.Width, Mm(points > 12 ? 10 : 6.5)),
                       Qt::AlignLeft | Qt::AlignVCenter, text);
          }};
}

// Label and value rows; a value with line breaks takes one row per line.
void AddPairs(TPager &pager, const TGeometry &g, const TReportPairs &pairs) {
  // The label column is 42 mm wide and values start at 44 mm, cut with an ellipsis to the
  // remaining width. An empty value still takes one row so its label shows.
  const double row = Mm(5.2);
  for (const auto &[label, value] : pairs) {
    const QStringList lines = value.isEmpty() ? QStringList {QString()} : value.split('\n');
    for (int k = 0; k < lines.size(); ++k) {
      const QString name = k == 0 ? label : QString();
      const QString line = lines[k];
      pager.Add({row, [g, name, line, row](QPainter &p, double top) {
                   p.setFont(Font(9, true));
                   p.drawText(QRectF(g.Left, top, Mm(42), row), Qt::AlignLeft | Qt::AlignVCenter, name);
                   p.setFont(Font(9));
                   const QRectF box(g.Left + Mm(44), top, g.Width - Mm(44), row);
                   p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetricsF(p.font(), p.device()).elidedText(line, Qt::ElideRight, box.width()));
                 }});
    }
  }
}

// A table: columns of the given widths (dots), numbers right-aligned, a rule below the
// heading; the heading repeats on every page the table reaches.
void AddTable(TPager &pager, const TGeometry &g, const QStringList &headings, const QList<QStringList> &rows,
              const QList<double> &widths, double points, QList<bool> rightAligned) {
  // Row height follows the type size: 8.5 pt gives 8.5 * 0.62 + 1.2 = 6.47 mm, and 7.5 pt gives
  // 5.85 mm.
  const double row = Mm(points * 0.62 + 1.2);
  const auto cells = [widths, rightAligned, g, row](QPainter &p, double top, const QStringList &texts) {
    double x = g.Left;
    // Each cell is inset 0.6 mm on either side. Texts beyond the known widths are skipped, and a
    // missing rightAligned entry means left.
    for (int c = 0; c < texts.size() && c < widths.size(); ++c) {
      const QRectF box(x + Mm(0.6), top, widths[c] - Mm(1.2), row);
      p.drawText(box, (rightAligned.value(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, texts[c]);
      x += widths[c];
    }
  };
  // The heading is 1 mm taller than a row to leave room for its rule 0.3 mm below the text.
  const TBlock heading {row + Mm(1), [cells, headings, points, g, row](QPainter &p, double top) {
                          p.setFont(Font(points, true));
                          cells(p, top, headings);
                          p.setPen(QPen(Qt::black, Mm(0.2)));
                          p.drawLine(QPointF(g.Left, top + row + Mm(0.3)), QPointF(g.Left + g.Width, top + row + Mm(0.3)));
                        }};
  // The heading and two rows are kept on one page, so a heading never ends a page alone.
  pager.KeepTogether(heading.Height + 2 * row);
  pager.Add(heading);
  for (const QStringList &texts : rows)
    pager.AddRow({row, [cells, texts, points](QPainter &p, double top) {
                    p.setFont(Font(points));
                    cells(p, top, texts);
                  }},
                 heading);
}

bool LooksNumeric(const QString &text) {
  // An empty cell counts as numeric, so gaps do not force a column to the left. Only digits, '.',
  // ',' and '-' pass, so "1.5e3" is treated as text.
  if (text.isEmpty()) return true;
  for (const QChar c : text)
    if (!c.isDigit() && c != '.' && c != ',' && c != '-') return false;
  return true;
}

// Column widths that hold every heading and value at the given size, spread over the width.
QList<double> FitWidths(QPaintDevice *device, const QStringList &headings, const QList<QStringList> &rows,
                        double points, double available) {
  // Start widths come from the bold headings plus 1.6 mm. Widths grow only when the total is below
  // the available width. A table that is too wide comes back as it is, and the caller shrinks the
  // type.
  QFontMetricsF bold(Font(points, true), device), plain(Font(points), device);
  QList<double> widths;
  for (const QString &h : headings) widths << bold.horizontalAdvance(h) + Mm(1.6);
  // Texts of one length take about the same room: measure each length once per column.
  QList<QHash<int, double>> seen(headings.size());
  for (const QStringList &row : rows)
    for (int c = 0; c < row.size() && c < widths.size(); ++c) {
      const int length = int(row[c].size());
      // Only the first text of each length in a column is measured. A later text of the same
      // length is not measured.
      if (seen[c].contains(length)) continue;
      const double w = plain.horizontalAdvance(row[c]) + Mm(1.6);
      seen[c].insert(length, w);
      widths[c] = std::max(widths[c], w);
    }
  double total = 0;
  for (double w : widths) total += w;
  if (total <= 0) return widths;
  const double scale = available / total;
  if (scale > 1)
    for (double &w : widths) w *= scale;
  return widths;
}

double TotalWidth(const QList<double> &widths) {
  double total = 0;
  for (double w : widths) total += w;
  return total;
}

QString AxisNumber(double value, TReportLanguage language) {
  // Values below 100 get one decimal, the rest none: 12.34 gives "12.3" and 250.4 gives "250".
  // German uses a decimal comma.
  QString text = QString::number(value, 'f', std::abs(value) >= 100 ? 0 : 1);
  if (language == TReportLanguage::German) text.replace('.', ',');
  return text;
}

TBlock ChartPanel(const TGeometry &g, const TReportSeries &series, bool overTime, TReportLanguage language,
                  double heightMm) {
  return {Mm(heightMm), [g, series, overTime, language, heightMm](QPainter &p, double top) {
            p.setFont(Font(8, true));
            p.setPen(Qt::black);
            p.drawText(QRectF(g.Left, top, g.Width, Mm(5)), Qt::AlignLeft | Qt::AlignVCenter, series.Name);
            // The plot leaves 16 mm on the left for the y labels and 6 mm at the top for the
            // series name.
            const QRectF plot(g.Left + Mm(16), top + Mm(6), g.Width - Mm(18), Mm(heightMm) - Mm(13));
            p.setPen(QPen(Qt::gray, Mm(0.2)));
            p.drawRect(plot);
            if (series.Points.isEmpty()) return;
            double x0 = series.Points.first().x(), x1 = x0, y0 = series.Points.first().y(), y1 = y0;
            for (const QPointF &pt : series.Points) {
              x0 = std::min(x0, pt.x());
              x1 = std::max(x1, pt.x());
              y0 = std::min(y0, pt.y());
              y1 = std::max(y1, pt.y());
            }
            // A flat series is widened by 1 each way, so all values at 5 give an axis from 4 to 6.
            // A single x gets a span of 1. Both keep map from dividing by zero.
            if (y1 - y0 < 1e-9) y0 -= 1, y1 += 1;
            if (x1 - x0 < 1e-9) x1 = x0 + 1;
            const auto map = [&](const QPointF &pt) {
              return QPointF(plot.left() + (pt.x() - x0) / (x1 - x0) * plot.width(),
                             plot.bottom() - (pt.y() - y0) / (y1 - y0) * plot.height());
            };
            QPainterPath path(map(series.Points.first()));
            for (const QPointF &pt : series.Points) path.lineTo(map(pt));
            p.setPen(QPen(QColor(160, 0, 0), Mm(0.35)));
            p.drawPath(path);
            p.setPen(Qt::black);
            p.setFont(Font(7));
            p.drawText(QRectF(g.Left, plot.top() - Mm(2), Mm(15), Mm(4)), Qt::AlignRight | Qt::AlignVCenter,
                       AxisNumber(y1, language));
            p.drawText(QRectF(g.Left, plot.bottom() - Mm(2), Mm(15), Mm(4)), Qt::AlignRight | Qt::AlignVCenter,
                       AxisNumber(y0, language));
            const auto xText = [overTime](double x) {
              // Over time, x holds milliseconds since the epoch and is shown as HH:mm:ss.
              // Otherwise it is shown as a rounded number.
              return overTime ? QDateTime::fromMSecsSinceEpoch(qint64(x)).toString("HH:mm:ss")
                              : QString::number(qRound(x));
            };
            const QRectF under(plot.left(), plot.bottom() + Mm(0.5), plot.width(), Mm(4));
            p.drawText(under, Qt::AlignLeft | Qt::AlignVCenter, xText(x0));
            p.drawText(under, Qt::AlignRight | Qt::AlignVCenter, xText(x1));
          }};
}

QByteArray Failed(const QString &path, const QString &cause = {}) {
  // The message is the trimmed WriteError text and the native path, followed by the cause when one
  // is given.
  QByteArray text = TrimSpaces(StrError(Err::WriteError)) + ": " + QDir::toNativeSeparators(path).toLocal8Bit();
  if (!cause.isEmpty()) text += ": " + cause.toLocal8Bit();
  return text;
}
} // namespace

QPageSize::PageSizeId ReportPageSize() {
  // US imperial locales get Letter, and all others A4.
  return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
}

QByteArray WriteReportPdf(const TReport &report, const QString &path, QPageSize::PageSizeId pageSize) {
  // A device or pipe under the name is left alone (the rename would replace it).
  if (QFileInfo(path).exists() && !QFileInfo(path).isFile()) return Failed(path, "not a regular file");
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return Failed(path, file.errorString());
  QPdfWriter writer(&file);
  writer.setResolution(kDpi);
  // Zero page margins make coordinates page-absolute. The margins come from g and the pager's top
  // and bottom instead.
  writer.setPageLayout(QPageLayout(QPageSize(pageSize), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  writer.setTitle(report.Title);
  writer.setCreator(report.Foot);
  // A4 is 210 mm, which is about 2480 dots wide, so the text width is about 2055 dots (174 mm).
  const QSizeF page = QPageSize(pageSize).sizePixels(kDpi);
  const TGeometry g {Mm(kMargin), page.width() - 2 * Mm(kMargin)};
  // Content stops 32 mm above the paper's edge. The foot's rule is drawn 6 mm below that bottom.
  TPager pager(Mm(kMargin), page.height() - Mm(kMargin) - Mm(kFootSpace));

  pager.Add(TitleBlock(g, report.Title, 16, 13));
  AddPairs(pager, g, report.Head);
  pager.Space(Mm(4));
  // The customer title and its pairs are kept together at 5.2 mm per pair. Extra lines in a value
  // are not counted.
  pager.KeepTogether(Mm(8) + Mm(5.2) * report.Customer.size());
  pager.Add(TitleBlock(g, report.CustomerTitle, 11, 8));
  AddPairs(pager, g, report.Customer);
  pager.Space(Mm(4));

  if (!report.Flow) {
    // Flow reports show value pairs instead of the quantity table.
    pager.KeepTogether(Mm(8) + Mm(6) * 3);
    pager.Add(TitleBlock(g, report.QuantitiesTitle, 11, 8));
    QList<QStringList> rows;
    for (const TReportQuantity &q : report.Quantities) rows << QStringList {q.Name, q.Unit, q.Min, q.Mean, q.Max, q.Last};
    // Name takes 30 mm and unit 20 mm, and the four numeric columns share the rest equally.
    const QList<double> widths {Mm(30), Mm(20), (g.Width - Mm(50)) / 4, (g.Width - Mm(50)) / 4,
                                (g.Width - Mm(50)) / 4, (g.Width - Mm(50)) / 4};
    AddTable(pager, g, report.QuantityHeadings, rows, widths, 8.5, {false, false, true, true, true, true});
  } else {
    AddPairs(pager, g, report.FlowValues);
  }
  pager.Space(Mm(4));

  if (!report.Chart.isEmpty()) {
    // One series gets a 60 mm panel, and several get 42 mm each. Only the title and the first
    // panel are kept together.
    const double panel = report.Chart.size() == 1 ? 60 : 42;
    pager.KeepTogether(Mm(8) + Mm(panel));
    pager.Add(TitleBlock(g, report.ChartTitle, 11, 8));
    for (const TReportSeries &series : report.Chart)
      pager.Add(ChartPanel(g, series, report.ChartOverTime, report.Language, panel));
    pager.Space(Mm(4));
  }

  // The table of records: the largest type, down to 5 pt, at which every column fits.
  double points = 7.5;
  QList<double> widths = FitWidths(&writer, report.Headings, report.Rows, points, g.Width);
  while (TotalWidth(widths) > g.Width && points > 5) {
    points -= 0.5;
    widths = FitWidths(&writer, report.Headings, report.Rows, points, g.Width);
  }
  QList<bool> right;
  // A column is right-aligned when every row's cell looks numeric. Missing cells read as empty,
  // and a table without rows is right-aligned throughout.
  for (int c = 0; c < report.Headings.size(); ++c)
    right << std::all_of(report.Rows.begin(), report.Rows.end(),
                         [c](const QStringList &row) { return LooksNumeric(row.value(c)); });
  pager.KeepTogether(Mm(8) + Mm(12));
  pager.Add(TitleBlock(g, report.RecordsTitle, 11, 8));
  AddTable(pager, g, report.Headings, report.Rows, widths, points, right);

  // Painting starts only after the whole layout is done, since the foot needs the page count.
  // Until then the writer served only for font measuring.
  QPainter painter;
  if (!painter.begin(&writer)) {
    // cancelWriting keeps an unfinished file from replacing the target.
    file.cancelWriting();
    return Failed(path);
  }
  const qsizetype count = pager.Pages().size();
  for (qsizetype i = 0; i < count; ++i) {
    if (i > 0) writer.newPage();
    for (const auto &draw : pager.Pages()[i]) draw(painter);
    const double footTop = page.height() - Mm(kMargin) - Mm(kFootSpace) + Mm(6);
    painter.setPen(QPen(Qt::black, Mm(0.2)));
    painter.drawLine(QPointF(g.Left, footTop), QPointF(g.Left + g.Width, footTop));
    painter.setFont(Font(8));
    const QRectF foot(g.Left, footTop + Mm(1), g.Width, Mm(5));
    painter.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, report.Foot);
    // The first placeholder takes the current page number and the second the page count.
    painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, report.PageText.arg(i + 1).arg(count));
  }
  if (!painter.end()) {
    file.cancelWriting();
    return Failed(path);
  }
  // Only a successful commit replaces the target file. A failed commit reports the file's error
  // text.
  if (!file.commit()) return Failed(path, file.errorString());
  return {};
}
