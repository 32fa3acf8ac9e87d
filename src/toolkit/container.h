// A bag of screen resources and widgets keyed by small integer ids.
#pragma once
#include <cstddef>
#include <memory>
#include <variant>
#include "platform/common/list.h"
#include "platform/sound/sound.h"
#include "platform/video/graphics.h"
#include "platform/video/drawing/image_font.h"
#include "platform/video/pictures/pixmap.h"
#include "toolkit/button.h"
#include "toolkit/dim.h"
#include "toolkit/font.h"
#include "toolkit/frame.h"
#include "toolkit/memo.h"
#include "toolkit/sfx.h"
#include "toolkit/text.h"

// What an item may hold. Subtypes of buttons and frames are held as their base type.
using ContainerObject =
    std::variant<std::monostate, ImagePtr, PixmapPtr, ImageFontPtr, TextPtr, FontPtr, MemoPtr,
                 FramePtr, SFXPtr, DimPtr, ButtonPtr, SoundPtr>;

class TContainerItem {
 public:
  ~TContainerItem() = default;

  int id = 0;
  DimPtr dim;  // where an image or pixmap is drawn; may be null
  ContainerObject object;

  void Draw();
  // Polls a button (its answer is dropped); other kinds do nothing.
  void State();
  void Play();
  void Stop();
};
using ContainerItemPtr = std::shared_ptr<TContainerItem>;

ContainerItemPtr CreateContainerItem(int id, ContainerObject object, const DimPtr& dim);

class TContainer {
 public:
  TContainer() : items(CreateList<ContainerItemPtr>()) {}
  ~TContainer() = default;

  TListPtr<ContainerItemPtr> items;  // in insertion order; an id may occur any number of times

  // Note the order: object first. An id already present gets a further item.
  void Add(ContainerObject object, int id, const DimPtr& dim = nullptr);
  // The first item of the id, or null.
  ContainerItemPtr Get(int id);
  ContainerObject GetObject(int id);
  // The first item's object as the asked type; null when it holds another kind (later items
  // of the id are not looked at) or when there is no such id.
  ImagePtr GetImage(int id);
  PixmapPtr GetPixmap(int id);
  TextPtr GetText(int id);
  FontPtr GetFont(int id);
  ImageFontPtr GetTTFont(int id);
  MemoPtr GetMemo(int id);
  FramePtr GetFrame(int id);
  SFXPtr GetSFX(int id);
  DimPtr GetDim(int id);  // a rectangle filed as the object, never the item's own
  ButtonPtr GetButton(int id);
  // These act on every item of the id, in insertion order.
  void Draw(int id);
  void State(int id);
  void Play(int id);
  void Stop(int id);
  void Remove(int id);
  int Count();
  void Clear();

 private:
  template <typename T>
  std::shared_ptr<T> FirstAs(int id);
};
using ContainerPtr = std::shared_ptr<TContainer>;

// The program-wide container of shared images and fonts; made by start-up.
extern ContainerPtr data;
