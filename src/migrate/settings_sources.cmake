# The settings conversion's sources of this folder, built into the
# orchestrator library (its settings copy calls them) instead of this one.
set(TW_MIGRATE_SETTINGS_SOURCES convert_settings.cc json_form.cc registry_object_rules.cc settings_names.cc stock_spam_tags.cc
    write_order.cc)
