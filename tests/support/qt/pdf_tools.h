// Reading PDF files in tests through poppler-utils: the text of a page, the
// document information and the list of embedded images. Header-only.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testing_support {

// Standard output of program run with arguments ("" when it fails to run).
inline QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of page (1-based; 0 for all pages), in reading order.
inline QString PdfText(const QString& path, int page = 0) {
  QStringList arguments;
  if (page > 0) arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
  arguments << "-layout" << path << "-";
  return RunTool("pdftotext", arguments);
}

// The value of one field of pdfinfo ("Title", "Pages", "Page size").
inline QString PdfInfo(const QString& path, const QString& field) {
  for (const QString& line : RunTool("pdfinfo", {path}).split('\n')) {
    if (line.startsWith(field + ":")) return line.mid(field.size() + 1).trimmed();
  }
  return {};
}

// Number of images embedded in the PDF.
inline int PdfImageCount(const QString& path) {
  const QStringList lines = RunTool("pdfimages", {"-list", path}).split('\n', Qt::SkipEmptyParts);
  return lines.size() < 2 ? 0 : static_cast<int>(lines.size()) - 2;  // two heading lines
}

}  // namespace testing_support
