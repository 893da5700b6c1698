#ifndef QEL_UI_CAIRN_EVENT_H
#define QEL_UI_CAIRN_EVENT_H

#include <cstdint>

enum {
	CAIRN_UNKNOWN = 0,
	CAIRN_KEY_DOWN,
	CAIRN_KEY_UP,
	CAIRN_MOUSE_DOWN,
	CAIRN_MOUSE_UP,
	CAIRN_MOUSE_AXIS,
	CAIRN_JOY_DOWN,
	CAIRN_JOY_UP,
	CAIRN_JOY_AXIS,
	CAIRN_FOCUS,
	CAIRN_MOUSE_WHEEL,
	CAIRN_TICK,
	CAIRN_QUIT,
	CAIRN_TEXT
};

enum {
	CAIRN_FOCUS_LEFT = 1,
	CAIRN_FOCUS_RIGHT,
	CAIRN_FOCUS_UP,
	CAIRN_FOCUS_DOWN
};

// The toolkit's event: a plain value, copied freely. Only the part that
// belongs to the type is meaningful.
class Cairn_Event {
public:
	Cairn_Event();
	// Member-wise, the whole text array included.
	Cairn_Event(const Cairn_Event &) = default;
	Cairn_Event &operator=(const Cairn_Event &) = default;
	virtual ~Cairn_Event();

	int type;
	struct {
		int code;
		bool is_repeat;
	} keyboard;
	bool simulated;
	struct {
		int button;
		float x, y;
		int rel_x, rel_y;
		bool is_repeat;
	} mouse;
	bool normalised;
	bool is_touch;
	int64_t finger_id;
	struct {
		int id;
		int button;
		int axis;
		float value;
		bool is_repeat;
	} joystick;
	struct {
		int type;
	} focus;
	char text[32];
};

#endif
