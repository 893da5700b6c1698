// Notifications, the per-letter text animation and 9-patch frames.
#include "qel/gfx/notifications.h"

#include <algorithm>
#include <cmath>

#include "gfx/context.h"
#include "qel/assets/font.h"
#include "qel/core/quarn.h"
#include "qel/core/utf8.h"
#include "qel/gfx/image.h"
#include "qel/gfx/primitives.h"

namespace qel {
namespace gfx {

using internal::notification_start_time;
using internal::notifications;

namespace {

int text_width(const std::string &text)
{
	return quarn::font->get_text_width(text, true, true);
}

// How many characters from i on form one drawn piece: any colour or
// extra-glyph codes, then the character after them.
int piece_length(const std::string &text, int i, int count)
{
	int start = i;
	while (i < count) {
		std::string c = util::utf8_substr(text, i, 1);
		// A | or @ skips 3 characters and a # skips 7, as long as the code fits before the end.
		int code = c == "|" || c == "@" ? 3 : c == "#" ? 7 : 0;
		if (code == 0 || i + code > count) {
			break;
		}
		i += code;
	}
	// "|12ab" gives 4: the three-character code and then the a. A code that would run past the end
	// is drawn as one plain character.
	return std::min(i + 1, count) - start;
}

// The longest first line that fits, split at a space; false when only an
// empty first line, or none, would fit.
bool split(const std::string &text, float limit, std::string &first, std::string &second)
{
	// Spaces are tried from the last one backward, so the first fit is the longest first line. pos
	// > 0 rules out an empty first line.
	for (size_t pos = text.rfind(' '); pos != std::string::npos && pos > 0; pos = text.rfind(' ', pos - 1)) {
		if (float(text_width(text.substr(0, pos))) <= limit) {
			first = text.substr(0, pos);
			second = text.substr(pos + 1);
			return true;
		}
	}
	return false;
}

} // namespace

void add_notification(const std::string &text)
{
	if (notifications.empty()) {
		// Timed only when the queue was empty. A queued one is timed when the one before it
		// leaves.
		notification_start_time = quarn::get_ticks();
	}
	notifications.push_back(text);
}

void draw_notifications()
{
	if (!quarn::font || notifications.empty()) {
		return;
	}
	const int d = quarn::notification_duration, fade = quarn::notification_fade_duration;
	Uint32 now = quarn::get_ticks();
	// t is held between 0 and the duration, so a late frame cannot overshoot the fade.
	int t = int(std::min<Uint32>(now - notification_start_time, Uint32(std::max(d, 0))));
	int y = int(quarn::screen_size.h * 0.05f);
	const std::string &text = notifications.front();
	int tw = text_width(text), th = quarn::font->get_height();

	// Without a fade duration there is no fade at all.
	bool fading_in = fade > 0 && t < fade;
	float alpha = fading_in ? float(t) / float(fade) * 255.0f : 255.0f;
	if (fade <= 0 || t < d - fade) {
		// Between fades the text bobs one pixel, switching every 500 ms.
		y += int((now / 500) % 2);
	}
	else {
		// With a duration of 3000 and a fade of 500, the last 500 ms move the text up and fade it.
		// At t=2750, f is 0.5, y halves and alpha drops to 128.
		float f = float(t - (d - fade)) / float(fade);
		y -= int(float(y) * f);
		if (!fading_in) {
			alpha = 255.0f - float(int(f * 255.0f));
		}
	}
	Uint8 a = Uint8(std::max(0.0f, std::min(alpha, 255.0f)));
	// The box colour and the white text are scaled by alpha, i.e. premultiplied.
	SDL_Color box = {Uint8(quarn::black.r * a / 255), Uint8(quarn::black.g * a / 255),
		Uint8(quarn::black.b * a / 255), a};
	SDL_Color colour = {a, a, a, a};

	int sw = quarn::screen_size.w;
	float limit = float(sw) * 0.9f;
	int margin = int(float(sw) * 0.05f);
	std::string first, second;
	// Text too wide for 90% of the screen is split in two only when split finds a space. Otherwise
	// it stays on one line even if too wide.
	if (float(tw) <= limit || !split(text, limit, first, second)) {
		// Right-aligned with a 5% margin, with 3 pixels of box round the text.
		int x = sw - tw - margin;
		draw_filled_rectangle(box, util::Point<float>{float(x - 3), float(y - 3)},
			util::Size<float>{float(tw + 6), float(th + 6)});
		fancy_draw(colour, text, util::Point<int>{x, y});
	}
	else {
		int w = std::max(text_width(first), text_width(second));
		int x = sw - w - margin;
		draw_filled_rectangle(box, util::Point<float>{float(x - 3), float(y - 3)},
			util::Size<float>{float(w + 6), float(2 * th + 6)});
		fancy_draw(colour, first, util::Point<int>{x, y});
		fancy_draw(colour, second, util::Point<int>{x, y + th});
	}

	if (t >= d) {
		notifications.pop_front();
		// The next notification's time starts now.
		notification_start_time = now;
	}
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
	// The timer restarts so the next notification gets its full time.
	notification_start_time = quarn::get_ticks();
}

void cancel_all_notifications()
{
	notifications.clear();
}

void fancy_draw(SDL_Color colour, const std::string &text, util::Point<int> position)
{
	if (!quarn::font) {
		return;
	}
	// A 2-second cycle: the first second draws plain text and the second animates it.
	Uint32 c = (quarn::get_ticks() - internal::fancy_draw_start) % 2000;
	util::Point<float> at = {float(position.x), float(position.y)};
	if (c < 1000 || text.size() < 2) {
		quarn::font->draw(colour, text, at, true, false, true, false);
		return;
	}
	int count = util::utf8_len(text);
	float bytes = float(text.size());
	for (int i = 0; i < count;) {
		int n = piece_length(text, i, count);
		float k = bytes - float(i);
		// k falls along the text, so later pieces move more slowly. With c=1500 and 10 bytes, the
		// piece at 0 has g=5.5 and stays in place, while the piece at 8 has g=1.5 and sits at half
		// its offset.
		float g = (float(c) - 1000.0f) / (1000.0f / (k + 1.0f));
		// m goes from 1 to 0 and back as g goes from 0 to 2, then stays 1.
		float m = g <= 2.0f ? std::fabs(g - 1.0f) : 1.0f;
		float before = float(text_width(util::utf8_substr(text, 0, i)));
		// The colour the font returns carries on into the next piece, so a colour code reaches
		// past its own piece.
		colour = quarn::font->draw(colour, util::utf8_substr(text, i, n), util::Point<float>{at.x + before * m, at.y},
			true, false, true, false);
		i += n;
	}
}

void reset_fancy_draw()
{
	internal::fancy_draw_start = quarn::get_ticks();
}

void draw_9patch_tinted(SDL_Color colour, Image *image, util::Point<float> position, util::Size<int> size)
{
	int iw = image->size.w, ih = image->size.h;
	// Cells are a third of the image: 30x30 gives 10x10 corners.
	int cw = iw / 3, ch = ih / 3;
	float x = position.x, y = position.y;
	float w = float(size.w), h = float(size.h);
	util::Size<int> cell = {cw, ch};
	auto point = [](float px, float py) { return util::Point<float>{px, py}; };
	// One batch, so all nine pieces share one run of the vertex cache.
	image->start_batch();
	image->draw_region_tinted(colour, point(0, 0), cell, point(x, y));
	image->draw_region_tinted(colour, point(float(iw - cw), 0), cell, point(x + w - float(cw), y));
	image->draw_region_tinted(colour, point(float(iw - cw), float(ih - ch)), cell,
		point(x + w - float(cw), y + h - float(ch)));
	image->draw_region_tinted(colour, point(0, float(ih - ch)), cell, point(x, y + h - float(ch)));
	// Edges are stretched to fill between corners: a 100x50 frame with 10x10 cells gives 80x10
	// across and 10x30 down.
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
