/*
 * Connects one slot to each of the source's signals through the meta-object and looks up the
 * emitting signal's name on each call.
 */
#include "support/signal_recorder.h"

#include <QMetaMethod>

SignalRecorder::SignalRecorder(QObject* source) {
  const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("record()"));
  const QMetaObject* meta = source->metaObject();
  // Starting past QObject's own methods leaves out signals such as destroyed.
  for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); i++)
    if (meta->method(i).methodType() == QMetaMethod::Signal)
      connect(source, meta->method(i), this, slot, Qt::DirectConnection);
}

void SignalRecorder::record() {
  names << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name());
}
