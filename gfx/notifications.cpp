// Notifications, the per-letter text animation and 9-patch frames.
#include "qel/gfx/notifications.h"

#include "gfx/context.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

using internal::notification_start_time;
using internal::notifications;

void add_notification(const std::string &text)
{
	if (notifications.empty()) {
		notification_start_time = quarn::get_ticks();
	}
	notifications.push_back(text);
}

void draw_notifications()
{
}

std::string get_current_notification()
{
	return notifications.empty() ? "" : notifications.front();
}

void cancel_current_notification()
{
	if (notifications.empty()) {
		return;
	}
	notifications.pop_front();
	notification_start_time = quarn::get_ticks();
}

void cancel_all_notifications()
{
	notifications.clear();
}

void fancy_draw(SDL_Color, const std::string &, util::Point<int>)
{
}

void reset_fancy_draw()
{
	internal::fancy_draw_start = quarn::get_ticks();
}

void draw_9patch_tinted(SDL_Color colour, Image *image, util::Point<float> position, util::Size<int> size)
{
	int iw = image->size.w, ih = image->size.h;
	int cw = iw / 3, ch = ih / 3;
	float x = position.x, y = position.y;
	float w = float(size.w), h = float(size.h);
	util::Size<int> cell = {cw, ch};
	auto point = [](float px, float py) { return util::Point<float>{px, py}; };
	image->start_batch();
	image->draw_region_tinted(colour, point(0, 0), cell, point(x, y));
	image->draw_region_tinted(colour, point(float(iw - cw), 0), cell, point(x + w - float(cw), y));
	image->draw_region_tinted(colour, point(float(iw - cw), float(ih - ch)), cell,
		point(x + w - float(cw), y + h - float(ch)));
	image->draw_region_tinted(colour, point(0, float(ih - ch)), cell, point(x, y + h - float(ch)));
	util::Size<int> across = {size.w - 2 * cw, ch}, down = {cw, size.h - 2 * ch};
	image->stretch_region_tinted(colour, point(float(cw), 0), cell, point(x + float(cw), y), across);
	image->stretch_region_tinted(colour, point(0, float(ch)), cell, point(x, y + float(ch)), down);
	image->stretch_region_tinted(colour, point(float(iw - cw), float(ch)), cell,
		point(x + w - float(cw), y + float(ch)), down);
	image->stretch_region_tinted(colour, point(float(cw), float(ih - ch)), cell,
		point(x + float(cw), y + h - float(ch)), across);
	image->stretch_region_tinted(colour, point(float(cw), float(ch)), cell, point(x + float(cw), y + float(ch)),
		util::Size<int>{size.w - 2 * cw, size.h - 2 * ch});
	image->end_batch();
}

void draw_9patch(Image *image, util::Point<int> position, util::Size<int> size)
{
	draw_9patch_tinted(quarn::white, image, util::Point<float>{float(position.x), float(position.y)}, size);
}

} // namespace gfx
} // namespace qel
