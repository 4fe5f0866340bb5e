// Draws the program's icon, the drop area's crimson arrow, and writes it as
// the Windows icon (every size Windows asks for, in one .ico) and as a PNG
// for Linux desktops. The results are kept in app/resources/; run this again
// only when the arrow changes:
//   kalvoran-make-icon app/resources
#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <cstdio>
#include <vector>

#include "arrow_path.h"

namespace {

QImage DrawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The arrow is taller than wide; it keeps its proportions, centred.
  const qreal height = size * 0.94;
  const qreal width = height * 0.6;
  const QRectF box((size - width) / 2, (size - height) / 2, width, height);
  painter.fillPath(kalvoran::ArrowPath(box), kalvoran::CRIMSON);
  return image;
}

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

template <typename T>
void Append(QByteArray& out, T value) {
  const T little = qToLittleEndian(value);
  out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// An .ico with PNG-compressed images, which Windows reads from Vista on.
QByteArray Ico(const std::vector<int>& sizes) {
  std::vector<QByteArray> images;
  for (int size : sizes) images.push_back(Png(DrawIcon(size)));
  QByteArray out;
  Append<quint16>(out, 0);
  Append<quint16>(out, 1);
  Append<quint16>(out, static_cast<quint16>(sizes.size()));
  quint32 offset = 6 + 16 * static_cast<quint32>(sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const auto side = static_cast<quint8>(sizes[i] >= 256 ? 0 : sizes[i]);
    Append<quint8>(out, side);
    Append<quint8>(out, side);
    Append<quint8>(out, 0);
    Append<quint8>(out, 0);
    Append<quint16>(out, 1);
    Append<quint16>(out, 32);
    Append<quint32>(out, static_cast<quint32>(images[i].size()));
    Append<quint32>(out, offset);
    offset += static_cast<quint32>(images[i].size());
  }
  for (const QByteArray& image : images) out.append(image);
  return out;
}

bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kalvoran-make-icon FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const bool written = Write(folder + "/kalvoran.ico", Ico({16, 20, 24, 32, 40, 48, 64, 256})) &&
                       Write(folder + "/kalvoran.png", Png(DrawIcon(256)));
  if (!written) {
    std::fprintf(stderr, "kalvoran-make-icon: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
