/*
 * Keeps every spark in the global SparkList and runs one frame of all of them. Create links a new
 * spark at the front of the list and remembers its link. UpdateAll moves, tints, draws and ages
 * each spark in list order. A spark whose life falls below 1 removes itself through Destroy during
 * that same pass. Blend, colour, scale and alpha are global drawing state that is set per spark
 * and not reset afterwards.
 */
#include "toolkit/spark.h"

#include "services/delta_time.h"
#include "platform/numbers/degrees.h"

std::array<ImagePtr, 5> sparkImages;
TListPtr<SparkPtr> SparkList = CreateList<SparkPtr>();

// Indexes outside the array are ignored; the answer is 0 in every case.
int loadSparkImage(int index, const std::string& path) {
  if (index < 0 || index >= static_cast<int>(sparkImages.size())) return 0;
  sparkImages[static_cast<size_t>(index)] = LoadImage(path, FILTEREDIMAGE | MIPMAPPEDIMAGE);
  return 0;
}

SparkPtr TSpark::Create(const ImagePtr& image, int32_t x, int32_t y, float scale, int32_t life,
                        int32_t red, int32_t green, int32_t blue, int32_t blend,
                        int32_t alphaMode) {
  auto s = std::make_shared<TSpark>();
  s->image = image;
  s->x = static_cast<float>(x);
  s->y = static_cast<float>(y);
  s->scale = scale;
  s->life = static_cast<float>(life);
  s->maxLife = static_cast<float>(life);
  s->red = red;
  s->green = green;
  s->blue = blue;
  s->blend = blend;
  s->alphaMode = alphaMode;
  if (!SparkList) SparkList = CreateList<SparkPtr>();
  s->link = TList<SparkPtr>::WeakLink(SparkList->AddFirst(s), *SparkList);
  return s;
}

void TSpark::setVelocity(float newVx, float newVy) {
  vx = newVx;
  vy = newVy;
}

void TSpark::setMovementType(int32_t newAngle, int32_t newRadius, int32_t newCenterX,
                             int32_t newCenterY) {
  angle = newAngle;
  radius = newRadius;
  centerX = newCenterX;
  centerY = newCenterY;
  // From here on UpdateAll ignores vx and vy but keeps them stored.
  moveType = 1;
}

void TSpark::Destroy() {
  if (!SparkList) return;
  // Taken out by its own link, at once, wherever it lies; a spark the list holds that Create did
  // not put there is looked for.
  if (SparkList->RemoveLink(link)) return;
  if (SparkPtr self = weak_from_this().lock()) SparkList->Remove(self);
}

int TSpark::allDestroyed() { return !SparkList || SparkList->IsEmpty() ? 1 : 0; }

void TSpark::destroyAll() {
  if (SparkList) SparkList->Clear();
}

int TSpark::UpdateAll() {
  if (!SparkList) return 0;
  for (SparkPtr s : *SparkList) {
    if (s->moveType == 1) {
      // The angle moves one degree per call whatever delta is, while the straight branch scales
      // its step by delta.
      s->angle += 1;
      s->x = static_cast<float>(Cos(s->angle) * s->radius + s->centerX);
      s->y = static_cast<float>(Sin(s->angle) * s->radius + s->centerY);
    } else {
      s->x = static_cast<float>(s->x + s->vx * delta);
      s->y = static_cast<float>(s->y + s->vy * delta);
    }

    if (s->blend == 1) {
      SetBlend(LIGHTBLEND);
    } else if (s->blend == 2) {
      SetBlend(ALPHABLEND);
    }

    // The bounds are tested as written: 0.7 x M still rises, 0.3 x M is on the plateau.
    const double l = s->life;
    const double m = s->maxLife;
    if (s->alphaMode == 0) {
      // Alpha falls linearly and passes below zero near the end: at life 30 of 60 it is 0.3.
      SetAlpha(static_cast<float>(l / m - 0.2));
    } else if (s->alphaMode == 1) {
      // With maxLife 100, life 85 gives 15/30 - 0.2 = 0.3, life 50 gives 0.8, and life 15 gives
      // 0.3.
      if (l >= 0.7 * m) {
        SetAlpha(static_cast<float>((m - l) / (0.3 * m) - 0.2));
      } else if (l >= 0.3 * m) {
        SetAlpha(0.8f);
      } else {
        SetAlpha(static_cast<float>(l / (0.3 * m) - 0.2));
      }
    }

    SetColor(s->red, s->green, s->blue);
    SetScale(s->scale, s->scale);
    DrawImage(s->image, s->x, s->y, 0);

    // A spark is removed only after its final draw.
    s->life = static_cast<float>(s->life - delta);
    if (s->life < 1.0f) s->Destroy();
  }
  return 0;
}
