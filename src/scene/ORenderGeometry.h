// The vertices of one drawable in CPU memory, and their upload into a vertex
// state. Always owned through std::shared_ptr.
#pragma once

#include <QObject>
#include <QVector>
#include <memory>

#include "scene/OVertexAttribute.h"
#include "scene/OVertexState.h"

class OBaseRenderGeometry : public QObject, public std::enable_shared_from_this<OBaseRenderGeometry> {
  Q_OBJECT
public:
  virtual const void* vertexData() const = 0;
  virtual int vertexSize() const = 0;
  virtual int vertexCount() const = 0;
  virtual OVertexAttributes attributes() const = 0;
  // A fresh vertex state suited to the vertex type.
  virtual std::shared_ptr<OVertexStateBase> createVertexState() const = 0;
  // Copies the vertices into the state's vertex buffer; false for a state of
  // another vertex type or a buffer that does not bind.
  virtual bool upload(OVertexStateBase& state) const = 0;

  int byteSize() const { return vertexSize() * vertexCount(); }

signals:
  void dataChanged();
};

template<class V> class ORenderGeometry : public OBaseRenderGeometry {
public:
  const void* vertexData() const override { return m_vertices.constData(); }
  int vertexSize() const override { return int(sizeof(V)); }
  int vertexCount() const override { return m_vertices.size(); }
  OVertexAttributes attributes() const override { return V::attributes(); }

  std::shared_ptr<OVertexStateBase> createVertexState() const override {
    return std::make_shared<OVertexStateOverride<V>>();
  }

  bool upload(OVertexStateBase& state) const override {
    auto* typed = dynamic_cast<OVertexStateOverride<V>*>(&state);
    if (!typed) return false;
    OVertexBuffers& buffers = typed->buffers();
    if (!buffers.vertexBuffer.bind()) return false;
    buffers.vertexBuffer.allocate(vertexData(), byteSize());
    buffers.vertexCount = vertexCount();
    buffers.vertexBuffer.release();
    return true;
  }

  const QVector<V>& vertices() const { return m_vertices; }
  void setVertices(QVector<V> vertices) {
    m_vertices = std::move(vertices);
    emit dataChanged();
  }

private:
  QVector<V> m_vertices;
};
