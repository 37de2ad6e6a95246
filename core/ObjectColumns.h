#pragma once
// The columns of a kiv_object row after object_id, in the order kivObject::loadFrom reads and
// kivObject::save binds them; every statement that writes or loads whole object rows uses
// this one list, so the two sides cannot drift apart. A macro, as it is joined into literals.

#define KIV_OBJECT_COLUMNS                                                                           \
    "kiv_type,diagramm_id,name,description,timing,plan_timing,object_flags,complete_bonus,alt_count," \
    "string_a,string_b,string_c,string_d,object_date,object_period_type,object_period_length,"         \
    "drilldown_id,rect_x,rect_y,rect_width,rect_height,calendar_event_id,time_units,expected_time,"   \
    "optimistic_time,pessimistic_time,most_likely_time,late_start_time,calendar_id,link_title,"        \
    "link_ref,number_parm1,number_parm2,color_red,color_green,color_blue,color_alpha,list_order,"      \
    "name_font_name,name_font_size,desc_font_name,desc_font_size,desc_label_font_name,"                \
    "desc_label_font_size,image,object_guid,ref_object_guid,queue_priority,object_timestamp,layers,"   \
    "flow_mode"
