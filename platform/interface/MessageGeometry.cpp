// SPDX-License-Identifier: GPL-2.0-or-later
// The message fields of points and rects: B_POINT_TYPE holds two floats (x, y), B_RECT_TYPE
// four (left, top, right, bottom).

#include <Message.h>
#include <Point.h>
#include <Rect.h>

#include <cstring>

namespace {

template <typename T>
status_t find_fixed(const BMessage* message, const char* name, type_code type, int32 index,
                    T* value)
{
	if (value == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t result = message->FindData(name, type, index, &data, &size);
	if (result != B_OK)
		return result;
	if (size != (ssize_t)sizeof(T))
		return B_BAD_DATA;
	memcpy((void*)value, data, sizeof(T));
	return B_OK;
}

} // namespace

static_assert(sizeof(BPoint) == 2 * sizeof(float));
static_assert(sizeof(BRect) == 4 * sizeof(float));

status_t BMessage::AddPoint(const char* name, const BPoint& point)
{
	return AddData(name, B_POINT_TYPE, &point, sizeof(point));
}

status_t BMessage::AddRect(const char* name, const BRect& rect)
{
	return AddData(name, B_RECT_TYPE, &rect, sizeof(rect));
}

status_t BMessage::FindPoint(const char* name, BPoint* point) const
{
	return find_fixed(this, name, B_POINT_TYPE, 0, point);
}

status_t BMessage::FindPoint(const char* name, int32 index, BPoint* point) const
{
	return find_fixed(this, name, B_POINT_TYPE, index, point);
}

status_t BMessage::FindRect(const char* name, BRect* rect) const
{
	return find_fixed(this, name, B_RECT_TYPE, 0, rect);
}

status_t BMessage::FindRect(const char* name, int32 index, BRect* rect) const
{
	return find_fixed(this, name, B_RECT_TYPE, index, rect);
}
